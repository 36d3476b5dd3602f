/*
 * Builds a small board scene in which the rules engine and the sound component are already linked,
 * and lets tests add pieces and dice to it. Each new piece or die is given its seat and a pointer
 * to the shared rules engine, so a tap sent through the scene reaches the real game code. Sounds
 * end up in the headless devices, where tests read them back. A test still has to set up the game
 * data itself before it can play.
 */
#pragma once
// A headless scene with the board's objects: pieces from the template, dice, the rules engine and
// the sound component, driven by Scene::Advance and taps at reference pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/scene.hpp"
#include "engine/tap.hpp"
#include "game/game_dice.hpp"
#include "game/game_logic.hpp"
#include "game/game_piece.hpp"
#include "game/prefabs.hpp"
#include "ui/audio_fx.hpp"

namespace ludo::testing {

// The position in this list is the clip's index in audioFxClips, so the order must follow the one
// AudioFX uses for its cues.
inline const char* const kClipNames[8] = {"piece_move",     "dice_unroll", "dice_roll", "piece_at_final_home",
                                          "piece_captured", "toggle",      "button",    "game_over"};

// An angle folded into (-180, 180].
inline float Folded(float degrees) {
    // fmod keeps the sign and leaves a value strictly between -360 and 360, so one correction is
    // enough: 270 becomes -90, 540 becomes 180, and -180 becomes 180.
    float r = std::fmod(degrees, 360.0f);
    if (r > 180) r -= 360;
    if (r <= -180) r += 360;
    return r;
}

class BoardScene : public ::testing::Test {
protected:
    BoardScene() : scene(devices.Get()) {
        scene.sortingLayers = BoardSortingLayers();
        board = &scene.CreateObject("BoardSetup");
        auto& logicObject = scene.CreateObject("GameLogic");
        logic = &logicObject.AddComponent<GameLogic>();
        auto& audioObject = scene.CreateObject("AudioFX");
        audioObject.AddComponent<engine::AudioSource>();
        audio = &audioObject.AddComponent<AudioFX>();
        for (int i = 0; i < 8; ++i) audio->audioFxClips[i] = {kClipNames[i]};
        logic->AudioFXRef = audio;
        scene.Begin();
    }

    GamePiece& NewPiece(int seat, int number, engine::Vec2 home) {
        auto& obj = scene.Instantiate(pieceTemplate, board);
        auto* piece = obj.GetComponent<GamePiece>();
        piece->SetPieceProperties(art.Piece(GameTheme::Bright, static_cast<PlayerColor>(seat)), home, logic, seat, number);
        return *piece;
    }

    // Corner and seat are separate because they can differ: in a game for two, seat 1 may sit at
    // corner 3. The die must be awake before it receives its properties.
    GameDice& NewDice(int corner, int seat) {
        auto& obj = MakeDice(scene, board, art, corner);
        scene.Begin();  // wakes the new die
        auto* die = obj.GetComponent<GameDice>();
        die->SetDiceProperties(seat, logic, audio);
        return *die;
    }

    // Taps the screen where a tap area's centre is; returns what took the tap.
    std::string TapAt(const engine::TapArea& area) {
        // The tap goes through the same lookup as any screen position, so a disabled or covered
        // area is not hit just because the test named it. An empty string means that nothing took
        // it.
        return scene.Tap(engine::Scene::CanvasToReference(engine::Scene::WorldToCanvas(area.CentreWorld())));
    }

    std::vector<std::string> PlayedClips() const {
        std::vector<std::string> out;
        for (const auto& p : devices.audio.played) out.push_back(p.clip);
        return out;
    }

    // Members are built in the order they are declared: the scene needs the devices, and the piece
    // template needs the art.
    engine::HeadlessDevices devices;
    engine::Scene scene;
    BoardArt art = DefaultBoardArt();
    engine::ObjectTemplate pieceTemplate = MakePieceTemplate(art);
    engine::SceneObject* board = nullptr;
    GameLogic* logic = nullptr;
    AudioFX* audio = nullptr;
};

}  // namespace ludo::testing
