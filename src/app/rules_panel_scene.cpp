/*
 * Builds the overlay where rules are chosen, the menu button that opens it and the in-game badge,
 * all tied to one RulesChoice on the GameUI's object. Presets and option pills call into that
 * choice, which gets pointers to the widgets, stored by preset value and by row number. An
 * OnlinePlay on the same object is given callbacks to read the rules and open the panel. The menu,
 * OnlinePlay and the gameplay screen are looked up once, and the part belonging to a missing one
 * is left out.
 */
#include "app/rules_panel_scene.hpp"

#include <string>

#include "app/canvas_parts.hpp"
#include "app/game_scene.hpp"
#include "engine/translate.hpp"
#include "game/game_logic.hpp"
#include "ui/audio_fx.hpp"
#include "ui/game_ui.hpp"
#include "ui/online_play.hpp"
#include "ui/rules_choice.hpp"

namespace ludo::app {

using namespace canvas;
using engine::SceneObject;
using engine::Tr;

namespace {

// A grey pill ("Tile") with a word on it ("Label"); with `lit`, a yellow one over the grey ("<name>On",
// shown while a toggle is on) and under the word.
SceneObject& Pill(engine::Scene& s, const std::string& name, SceneObject* parent, engine::Vec2 pos, engine::Vec2 size,
                  const std::string& word, float fontSize, engine::SceneObject** lit = nullptr) {
    SceneObject& o = Rect(s, name, parent, pos, size);
    // The names "Tile" and "Label" are part of the contract: callers find these children by name
    // and use the result unchecked.
    Image(s, "Tile", &o, {0, 0}, size, "pill.svg").color = Hex(0xDDE3E8);
    if (lit) {
        engine::UIImage& on = Image(s, name + "On", &o, {0, 0}, size, "pill.svg");
        on.color = Hex(0xFFC94A);
        *lit = &on.gameObject();
    }
    // The word's box is 8 narrower and 4 lower than the pill: 108 by 30 in a pill of 116 by 34. It
    // is not handed to the SceneLook, so the dark word keeps its colour on the light pill.
    Text(s, "Label", &o, {0, 1}, {size.x - 8, size.y - 4}, word, fontSize, true).color = Hex(0x263238);
    return o;
}

}  // namespace

// Call it after OnlinePlay and both screens are in place, since a part skipped here is not added
// later.
RulesChoice& BuildRulesPanel(engine::Scene& scene, GameUI& ui, GameLogic& logic, SceneLook& look, AudioFX* audio) {
    RulesChoice& choice = ui.gameObject().AddComponent<RulesChoice>();
    choice.logic = &logic;
    SceneObject* menu = ui.mainSelectionScreenPanel;
    SceneObject* canvasParent = menu ? menu->Parent()->Parent() : nullptr;
    SceneObject& canvas = scene.CreateObject("RulesCanvas", canvasParent);
    canvas.AddComponent<engine::Canvas>().sortingOrder = 12;
    SceneObject& panel =
        Flat(scene, "RulesPanel", &canvas, {0, 0}, {480, 854}, engine::Color{0, 0, 0, 0.55f}, true).gameObject();
    look.panelPlates.push_back(&Image(scene, "RulesDialog", &panel, {0, 0}, {450, 780}, "panel.svg", true));
    look.texts.push_back(&Text(scene, "RulesTitle", &panel, {0, 312}, {360, 36}, Tr("HOUSE RULES"), 28, true));
    look.texts.push_back(&Text(scene, "RulesPresetsCaption", &panel, {0, 272}, {360, 20}, Tr("PRESETS"), 14, true));

    SceneObject& presets = scene.CreateObject("RulesPresets", &panel);
    presets.localPosition = {0, 240, 0};
    auto& group = presets.AddComponent<engine::ToggleGroup>();
    group.allowSwitchOff = true;  // rules of one's own are no preset
    for (rules::Preset p : rules::kPresets) {
        // The preset's number is both its place in the row and its slot in `choice.presets`.
        // Values 0, 1 and 2 land at x = -128, 0 and 128, which leaves 12 between pills 116 wide.
        const int i = static_cast<int>(p);
        SceneObject* lit = nullptr;
        SceneObject& o = Pill(scene, std::string("Rules") + rules::PresetTitle(p), &presets, {-128.0f + 128.0f * i, 0},
                              {116, 34}, Tr(rules::PresetTitle(p)), 16, &lit);
        auto& toggle = o.AddComponent<engine::UIToggle>();
        // Toggle and group must know each other, so the link is made on both sides.
        toggle.group = &group;
        group.toggles.push_back(&toggle);
        toggle.checkmark = lit;
        choice.presets[static_cast<size_t>(i)] = &toggle;
        toggle.onValueChanged.push_back([&choice, audio, p](engine::UIToggle& t) {
            // A preset being switched off, as when another one takes over, must not apply its own
            // rules or make the sound.
            if (!t.IsOn()) return;
            choice.ChoosePreset(p);
            if (audio) audio->ToggleSelectionChange();
        });
    }
    look.texts.push_back(&Text(scene, "RulesPresetsLine", &panel, {0, 210}, {400, 18},
                               Tr("Family: out on 1 or 6; no extra roll for a capture"), 13));

    for (int n = 0; n < rules::kRuleLines; ++n) {
        const rules::RuleLine& line = rules::RuleLines()[static_cast<size_t>(n)];
        // Rows go down by 74 and are 60 high, leaving a gap of 14: y is 158, 84, 10 and so on.
        // Object names count from 1, while the arrays count from 0.
        const float y = 158.0f - 74.0f * n;
        SceneObject& row = Rect(scene, std::string("RulesRow") + std::to_string(n + 1), &panel, {0, y}, {400, 60});
        // Inside the dialog's inner line, which runs 190 from the centre.
        look.texts.push_back(&Text(scene, "Title", &row, {-46, 12}, {256, 22}, Tr(line.title), 17, true,
                                   engine::UIText::Align::Left));
        look.texts.push_back(&Text(scene, "Explanation", &row, {-46, -14}, {256, 34}, Tr(line.explanation), 13, false,
                                   engine::UIText::Align::Left));
        SceneObject& pill = Pill(scene, std::string("RulesValue") + std::to_string(n + 1), &row, {130, 0}, {92, 34}, "", 15);
        auto& button = pill.AddComponent<engine::UIButton>();
        // The sound has a callback of its own with its own null check, so the option still steps
        // when there is no audio.
        button.onClick.push_back([audio] { if (audio) audio->ButtonClicked(); });
        // `n` is captured by value because the loop goes on changing it while the button lives on.
        button.onClick.push_back([&choice, n] { choice.StepOption(n); });
        choice.pills[static_cast<size_t>(n)] = pill.FindChild("Tile")->GetComponent<engine::UIImage>();
        choice.values[static_cast<size_t>(n)] = pill.FindChild("Label")->GetComponent<engine::UIText>();
    }
    engine::UIButton& close = Button(scene, "RulesCloseButton", &panel, {0, -318}, 64, "close_button.svg", audio);
    close.onClick.push_back([&panel] { panel.SetActive(false); });
    panel.SetActive(false);

    // Without a selection screen there is no Rules button, and `choice.buttonLabel` is not set
    // here.
    if (menu) {
        // Left of the game-mode tiles, across from the bot levels, in the tiles' row for the keys.
        SceneObject& g = scene.CreateObject("RulesGroup", menu);
        g.localPosition = {-182, 206, 0};
        look.texts.push_back(&Text(scene, "Caption", &g, {0, 50}, {90, 20}, Tr("RULES"), 13, true));
        SceneObject& open = Pill(scene, "RulesButton", &g, {0, 0}, {86, 40}, "", 16);
        // This pill has no lit layer, so its base tile is given the same yellow directly.
        open.FindChild("Tile")->GetComponent<engine::UIImage>()->color = Hex(0xFFC94A);
        auto& button = open.AddComponent<engine::UIButton>();
        button.onClick.push_back([audio] { if (audio) audio->ButtonClicked(); });
        button.onClick.push_back([&panel] { panel.SetActive(true); });
        choice.buttonLabel = open.FindChild("Label")->GetComponent<engine::UIText>();
        look.texts.push_back(&Text(scene, "RulesButtonHint", &g, {0, -34}, {90, 18}, Tr("tap to change"), 12));
    }

    // The Host screen opens a room with these rules and changes them in this panel.
    if (OnlinePlay* online = ui.gameObject().GetComponent<OnlinePlay>()) {
        // Reads the choice when called, so a room gets the rules chosen by then and not those of
        // build time.
        online->chosenRules = [&choice] { return choice.Rules(); };
        online->openRules = [&panel] { panel.SetActive(true); };
    }

    // The top bar names the rules of a game that is not Classic, under the sound button's row.
    if (SceneObject* controls = ui.gameplayScreen) {
        choice.gameplayScreen = controls;
        SceneObject& badge = Rect(scene, "RulesBadge", controls, {0, 326}, {150, 28});
        Image(scene, "Tile", &badge, {0, 0}, {150, 28}, "pill.svg").color = Hex(0xFFC94A);
        choice.gameBadgeText = &Text(scene, "Label", &badge, {0, 1}, {142, 24}, "", 15, true);
        choice.gameBadgeText->color = Hex(0x263238);
        choice.gameBadge = &badge;
        // Starts hidden with an empty label; the choice holds the badge, its text and the screen
        // it belongs to.
        badge.SetActive(false);
    }
    return choice;
}

}  // namespace ludo::app
