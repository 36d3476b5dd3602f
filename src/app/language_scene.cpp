/*
 * Puts a language pill on the selection screen and connects it to a LanguageChoice component on
 * the GameUI's object. The builder creates the label and hint empty and gives the component
 * pointers to them; a press plays the click, if there is audio, and calls Next.
 */
#include "app/language_scene.hpp"

#include "app/canvas_parts.hpp"
#include "app/game_scene.hpp"
#include "engine/translate.hpp"
#include "ui/audio_fx.hpp"
#include "ui/game_ui.hpp"
#include "ui/language_choice.hpp"

namespace ludo::app {

using namespace canvas;
using engine::SceneObject;
using engine::Tr;

namespace {
// Right of the player-count tiles, where their row has room.
constexpr float kLanguagePillX = 188, kLanguagePillY = -18;
}  // namespace

LanguageChoice& BuildLanguageChoice(engine::Scene& scene, GameUI& ui, SceneLook& look, AudioFX* audio) {
    LanguageChoice& choice = ui.gameObject().AddComponent<LanguageChoice>();
    SceneObject* menu = ui.mainSelectionScreenPanel;
    // The component exists even without a menu, but its label and hint are then not set here.
    if (!menu) return choice;
    SceneObject& g = scene.CreateObject("LanguageGroup", menu);
    // Children are placed relative to this point: the caption at 32 lands at -18 + 32 = 14 in the
    // menu.
    g.localPosition = {kLanguagePillX, kLanguagePillY, 0};
    look.texts.push_back(&Text(scene, "Caption", &g, {0, 32}, {100, 18}, Tr("LANGUAGE"), 12, true));
    // Two lines for the longer names ("Português (Brasil)", "Bahasa Indonesia").
    SceneObject& pill = Rect(scene, "LanguageButton", &g, {0, 0}, {100, 40});
    Image(scene, "Tile", &pill, {0, 0}, {100, 40}, "pill.svg").color = Hex(0xDDE3E8);
    choice.label = &Text(scene, "Label", &pill, {0, 1}, {92, 36}, "", 13, true);
    choice.label->color = Hex(0x263238);
    auto& button = pill.AddComponent<engine::UIButton>();
    button.onClick.push_back([audio] { if (audio) audio->ButtonClicked(); });
    // Holds the component by reference, so it must live as long as the button.
    button.onClick.push_back([&choice] { choice.Next(); });
    choice.hint = &Text(scene, "LanguageHint", &g, {0, -30}, {110, 16}, "", 11);
    look.texts.push_back(choice.hint);
    return choice;
}

}  // namespace ludo::app
