// The in-game controls above the top dice, clear of the board, and whose turn it is: the yard's glow
// on the board, the seats' labels and no-move notes beside the dice.
#include <string>

#include "app/canvas_parts.hpp"
#include "app/game_scene.hpp"
#include "app/game_scene_screens.hpp"
#include "engine/translate.hpp"
#include "engine/build.hpp"
#include "ui/game_ui.hpp"
#include "ui/audio_fx.hpp"
#include "ui/turn_indicator.hpp"

namespace ludo::app {

using namespace canvas;
using engine::Tr;

using engine::Scene;
using engine::SceneObject;

GameplayControls BuildGameplayControls(Scene& scene, SceneObject& canvas, SceneObject& uiObj, BoardObjects& b,
                                       GameUI& ui, SceneLook& look, AudioFX* audio) {
    SceneObject& controls = scene.CreateObject("GameplayScreen", &canvas);
    ui.gameplayScreen = &controls;
    engine::UIButton& home = Button(scene, "HomeButton", &controls, {-186, 372}, 62, "home_button.svg", audio);
    home.onClick.push_back([&ui] { ui.OnClickHome(); });
    engine::UIButton& gameSound = Button(scene, "GameSoundButton", &controls, {186, 372}, 62, "sound_on.svg", audio);
    gameSound.onClick.push_back([audio] { audio->SoundOnOff(); });
    // Debug builds only: tiny unmarked buttons in the top-left corner force the next roll. Scripts
    // use their `roll` step in every build; a shipped game has no way to force the dice.
    if (engine::kDebugBuild) {
        for (int face = 1; face <= 6; ++face) {
            SceneObject& t = Rect(scene, "TestRoll" + std::to_string(face), &controls,
                                  {-237.0f, 425.0f - 4.0f * static_cast<float>(face - 1)}, {3, 3});
            t.AddComponent<engine::UIButton>().onClick.push_back([&ui, face] { ui.RollDiceWith(face); });
        }
    }

    // ---- Whose turn: the yard's glow on the board, labels and notes beside the dice ----
    TurnIndicator& turn = uiObj.AddComponent<TurnIndicator>();
    ui.turnIndicator = &turn;
    turn.gameLogic = b.gameLogic;
    turn.boardSetup = b.boardSetup;
    turn.gameUI = &ui;
    turn.gameplayBoard = b.gameplayBoard;
    SceneObject& marker = scene.CreateObject("TurnMarker", b.gameplayBoard);
    auto& glow = LayeredSprite(scene, "TurnGlow", marker, "art/turn_glow.svg", {2.5f, 2.5f}, "Board", 1);
    LayeredSprite(scene, "TurnFrame", marker, "art/turn_frame.svg", {2.5f, 2.5f}, "Board", 2);
    marker.SetActive(false);
    turn.yardMarker = &marker;
    turn.yardGlow = &glow;
    for (int c = 0; c < 4; ++c) {
        turn.dice[c] = b.dice[c];
        engine::UIText& label = Text(scene, "SeatLabel" + std::to_string(c + 1), &controls, {0, 0}, {54, 26}, "", 17,
                                     kInkLight, true);
        label.gameObject().SetActive(false);
        look.texts.push_back(&label);
        turn.seatLabels[c] = &label;
        engine::UIImage& note = Image(scene, "NoMove" + std::to_string(c + 1), &controls, {0, 0}, {92, 30}, "note.svg");
        Text(scene, "NoMoveText", &note.gameObject(), {0, 1}, {88, 26}, Tr("No move"), 15, Hex(0x263238), true);
        note.gameObject().SetActive(false);
        turn.noMoveNotes[c] = &note.gameObject();
    }
    return {&controls, &home, &gameSound, &turn};
}

}  // namespace ludo::app
