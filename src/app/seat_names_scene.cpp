/*
 * Builds the panel on which players type a name for each of the four colours, and ties it to the
 * game. The names live in a SeatNames component on the GameUI object; each field is filled from
 * there and writes back through its onEnd callback. The open button, the close button and the
 * keyboard focus share one list of the fields, which their callbacks keep alive. The selection
 * screen has to be built first, because the open button is placed on it and its mode tiles are
 * looked up by name.
 */
#include "app/seat_names_scene.hpp"

#include <memory>
#include <string>
#include <vector>

#include "app/canvas_parts.hpp"
#include "app/game_scene.hpp"
#include "engine/translate.hpp"
#include "ui/game_ui.hpp"
#include "ui/keyboard_focus.hpp"
#include "ui/seat_names.hpp"
#include "ui/seat_texts.hpp"
#include "ui/turn_indicator.hpp"

namespace ludo::app {

using namespace canvas;
using engine::SceneObject;
using engine::Tr;

SeatNames& BuildSeatNames(engine::Scene& scene, GameUI& ui, SceneLook& look, AudioFX* audio, KeyboardFocus* focus) {
    SeatNames& names = ui.gameObject().AddComponent<SeatNames>();
    names.ui = &ui;
    ui.seatNames = &names;
    if (ui.turnIndicator) ui.turnIndicator->names = &names;

    SceneObject* menu = ui.mainSelectionScreenPanel;
    // The panel gets a canvas beside the menu's own: the menu's parent is its canvas, and the new
    // one goes under that canvas's parent. A menu passed in must therefore have a parent.
    SceneObject& canvas = scene.CreateObject("NamesCanvas", menu ? menu->Parent()->Parent() : nullptr);
    canvas.AddComponent<engine::Canvas>().sortingOrder = 12;
    SceneObject& panel = Flat(scene, "NamesPanel", &canvas, {0, 0}, {480, 854}, engine::Color{0, 0, 0, 0.55f}, true).gameObject();
    look.panelPlates.push_back(&Image(scene, "NamesDialog", &panel, {0, 20}, {420, 500}, "panel.svg", true));
    look.texts.push_back(&Text(scene, "NamesTitle", &panel, {0, 222}, {340, 36}, Tr("NAMES"), 28, true));
    look.texts.push_back(&Text(scene, "NamesNote", &panel, {0, 176}, {340, 40},
                               // TRANSLATORS: where the names typed on the Names panel are shown.
                               Tr("In pass-and-play games, by the dice and in the results"), 14));

    // One field a colour: its seat's dot, and the name on a light bar (the colour while empty).
    static const char* const kColours[4] = {"Red", "Blue", "Green", "Yellow"};
    auto fields = std::make_shared<std::vector<NameField*>>();
    std::vector<engine::UIImage*> dots;
    for (int c = 0; c < 4; ++c) {
        // Rows step down by 66: y is 110, 44, -22 and -88 for red, blue, green and yellow.
        const float y = 110 - 66.0f * static_cast<float>(c);
        engine::UIImage& dot = Image(scene, std::string("NameDot") + kColours[c], &panel, {-146, y}, {36, 36}, "seat_dot.svg");
        dots.push_back(&dot);
        engine::UIButton& bar = WordButton(scene, std::string("Name") + kColours[c], &panel, {26, y}, {270, 46}, "",
                                           Hex(0xECEFF1), audio);
        SceneObject& barObj = bar.gameObject();
        NameField& field = barObj.AddComponent<NameField>();
        // The word is taken as the bar's last child, so this has to come before the Hint text is
        // added to the same bar.
        engine::UIText* word = barObj.Child(barObj.ChildCount() - 1)->GetComponent<engine::UIText>();
        word->color = Hex(0x263238);
        word->fontSize = 20;
        field.shown = word;
        field.hint = &Text(scene, "Hint", &barObj, {0, 1}, {250, 30}, ColourName(c), 18, Hex(0x90A4AE));
        // A raw pointer to the shared list; it stays valid because the close button's callback
        // holds a shared copy.
        field.fields = fields.get();
        // Filled before onEnd is set, so loading the kept name cannot write it back through that
        // callback.
        field.Set(names.NameOf(static_cast<PlayerColor>(c)));
        field.onEnd = [&names, c](const std::string& name) { names.SetName(static_cast<PlayerColor>(c), name); };
        bar.onClick.push_back([&field] { field.Typing() ? field.EndTyping() : field.StartTyping(); });
        fields->push_back(&field);
    }
    look.texts.push_back(&Text(scene, "NamesRule", &panel, {0, -150}, {340, 20}, Tr("Letters, digits and spaces, up to 12"), 13));
    engine::UIButton& close = Button(scene, "NamesCloseButton", &panel, {0, -196}, 64, "close_button.svg", audio);
    close.onClick.push_back([&panel, fields] {
        // Typing ends in every field before the panel is hidden, so that no hidden field goes on
        // taking keys.
        for (NameField* f : *fields) f->EndTyping();
        panel.SetActive(false);
    });
    panel.SetActive(false);
    if (focus)
        focus->typing = [fields] {
            for (const NameField* f : *fields)
                if (f->TypingThisFrame()) return true;
            return false;
        };

    if (menu) {
        // Where the bot levels stand while WithBot is chosen.
        engine::UIButton& open = Button(scene, "NamesButton", menu, {186, 206}, 64, "names_button.svg", audio);
        open.onClick.push_back([&panel, &ui, &names, dots, fields] {
            // The fields show the names as kept, the dots the theme's colours.
            for (int c = 0; c < 4; ++c) {
                dots[static_cast<size_t>(c)]->color = ui.CurrentColors()[static_cast<size_t>(c)];
                (*fields)[static_cast<size_t>(c)]->Set(names.NameOf(static_cast<PlayerColor>(c)));
            }
            panel.SetActive(true);
        });
        look.texts.push_back(&Text(scene, "Caption", &open.gameObject(), {0, -44}, {100, 20}, Tr("Names"), 14));
        // The callbacks below are appended, behind the GameUI handler that BuildSelectionScreen
        // puts first, so Update() runs once the mode change has been handled. A tile that is not
        // found is skipped.
        names.openButton = &open.gameObject();
        // It shows with the choice of Local, in the same frame as the bot levels go.
        for (const char* mode : {"ModeLocal", "ModeBot", "ModeOnline"})
            if (SceneObject* o = scene.Find(mode))
                if (auto* toggle = o->GetComponent<engine::UIToggle>())
                    toggle->onValueChanged.push_back([&names](engine::UIToggle&) { names.Update(); });
    }
    return names;
}

}  // namespace ludo::app
