/*
 * Builds a help panel once, hidden, and lets two buttons show and hide it. The panel sits on a
 * canvas of its own, and its three sections are laid out from a small table by one loop. Plates
 * and texts are also handed to the SceneLook as pointers, and the button handlers hold the panel
 * by reference, so these objects must outlive their users.
 */
#include "app/how_to_play_scene.hpp"

#include "app/canvas_parts.hpp"
#include "app/game_scene.hpp"
#include "engine/translate.hpp"
#include "ui/audio_fx.hpp"
#include "ui/game_ui.hpp"

namespace ludo::app {

using namespace canvas;
using engine::N_;
using engine::Tr;

namespace {

// The texts are only marked with N_ here; Tr is applied when the panel is built, so a built panel
// keeps the wording it got then.
constexpr const char* kRules = N_(
    "- A piece leaves home only on a six, onto its start cell, and must reach the centre by an exact roll.\n"
    "- A six rolls again; a seat with every piece at home always rolls a six; the third six in a row becomes "
    "a 1 to 5.\n"
    "- Stop on another colour's pieces, away from the stars and start cells, to send them home and roll again.\n"
    "- A piece reaching the centre rolls again. All four home: your place is taken; the game ends when one "
    "seat is left.");

constexpr const char* kKeys = N_(
    "Space or Enter rolls your die; 1 to 4 pick the first to fourth piece that may move; Escape asks before "
    "leaving. On the selection screen Tab and the arrows move the ring, Space chooses, Enter starts. "
    "A game controller: the d-pad moves the ring, A chooses or rolls, X, Y and the shoulders pick the "
    "pieces, B goes back, Start pauses.");

constexpr const char* kMarks = N_(
    "Dot, square, triangle, diamond: each colour's own mark, to tell the colours apart without colour. A ring "
    "and a spinning plus: this piece may move. A glowing yard: that seat plays.");

}  // namespace

engine::SceneObject& BuildHowToPlay(engine::Scene& scene, GameUI& ui, SceneLook& look, AudioFX* audio) {
    engine::SceneObject* menu = ui.mainSelectionScreenPanel;
    // The canvas goes under the menu's grandparent, so a menu must sit at least two levels deep.
    // Without a menu the parent passed is null.
    engine::SceneObject* canvasParent = menu ? menu->Parent()->Parent() : nullptr;
    engine::SceneObject& canvas = scene.CreateObject("HowToPlayCanvas", canvasParent);
    canvas.AddComponent<engine::Canvas>().sortingOrder = 12;
    engine::SceneObject& panel =
        Flat(scene, "HowToPlayPanel", &canvas, {0, 0}, {480, 854}, engine::Color{0, 0, 0, 0.55f}, true).gameObject();
    look.panelPlates.push_back(&Image(scene, "HowToPlayDialog", &panel, {0, 0}, {450, 780}, "panel.svg", true));
    look.texts.push_back(&Text(scene, "HowToPlayTitle", &panel, {0, 312}, {360, 36}, Tr("HOW TO PLAY"), 28, true));
    struct Part {
        const char* name;
        const char* caption;
        const char* text;
        float y;       // the caption's height
        float height;  // the text's
    };
    // The positions are set by hand: a text that needs more height means moving the sections below
    // it.
    const Part parts[] = {{"Rules", N_("THE RULES"), kRules, 272, 200},
                          {"Keys", N_("KEYS AND CONTROLLER"), kKeys, 44, 130},
                          {"Marks", N_("MARKS ON THE PIECES"), kMarks, -118, 80}};
    for (const Part& p : parts) {
        look.texts.push_back(&Text(scene, std::string(p.name) + "Caption", &panel, {0, p.y}, {390, 22}, Tr(p.caption), 16, true));
        // The text's top edge lies 16 below the caption's centre, and its own centre half its
        // height further down. For the rules that is 272 - 16 - 100 = 156, so the text spans 256
        // to 56, just above the next caption at 44.
        look.texts.push_back(&Text(scene, std::string(p.name) + "Text", &panel, {0, p.y - 16 - p.height / 2},
                                   {390, p.height}, Tr(p.text), 15, false, engine::UIText::Align::Left));
    }
    engine::UIButton& close = Button(scene, "HowToPlayCloseButton", &panel, {0, -318}, 64, "close_button.svg", audio);
    close.onClick.push_back([&panel] { panel.SetActive(false); });
    // Hidden only after its children are built; opening it later just turns it active again.
    panel.SetActive(false);

    // Without a menu there is no button to open the panel, but the caller still gets it and can
    // activate it.
    if (menu) {
        // Right of the theme tiles, as More games is left of them.
        engine::UIButton& open = Button(scene, "HowToPlayButton", menu, {168, -130}, 70, "help_button.svg", audio);
        open.onClick.push_back([&panel] { panel.SetActive(true); });
        // Placed relative to the button: the 70 high button ends at -35 and the caption starts at
        // -38.
        look.texts.push_back(&Text(scene, "Caption", &open.gameObject(), {0, -48}, {110, 20}, Tr("How to play"), 14));
    }
    return panel;
}

}  // namespace ludo::app
