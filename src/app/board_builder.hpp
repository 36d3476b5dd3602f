#pragma once
// The playable board on a scene: "GameplayBoard" with its picture, the board setup and the four
// dice, plus the "GameLogic" and "AudioFX" objects, every reference wired. The game scene adds the
// screens and rank badges on top; the simulator and the rules tests use it as it is.
#include <array>

#include "engine/scene.hpp"
#include "game/prefabs.hpp"

namespace ludo {
class AudioFX;
class GameBoardSetup;
class GameDice;
class GameLogic;
class ScreenResolutionManager;
}  // namespace ludo

namespace ludo::app {

struct BoardObjects {
    engine::SceneObject* gameplayBoard = nullptr;  // carries the ScreenResolutionManager
    engine::SceneObject* boardPicture = nullptr;
    engine::SceneObject* boardSetupObject = nullptr;  // the pieces become its children
    GameBoardSetup* boardSetup = nullptr;
    ScreenResolutionManager* screenFit = nullptr;
    std::array<engine::SceneObject*, 4> dice{};  // "Dice1".."Dice4", corners 1..4
    std::array<GameDice*, 4> diceComponents{};
    engine::SceneObject* gameLogicObject = nullptr;
    GameLogic* gameLogic = nullptr;
    engine::SceneObject* audioObject = nullptr;
    AudioFX* audioFX = nullptr;
};

// Builds on a scene that has not begun; also sets the scene's sorting layers. All four dice start
// hidden, as after a cleared board.
BoardObjects BuildBoard(engine::Scene& scene, const BoardArt& art = DefaultBoardArt());

}  // namespace ludo::app
