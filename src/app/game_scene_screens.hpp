#pragma once
// The screens of the game scene, each built in its own file: the selection screen
// (selection_screen.cpp), the in-game controls (gameplay_controls.cpp) and the game-over screen
// (game_over_screen.cpp). BuildGameScene (game_scene.cpp) puts them on the canvas in this order.
#include <string>

#include "app/board_builder.hpp"
#include "engine/scene.hpp"
#include "engine/sprite.hpp"
#include "engine/ui.hpp"

namespace ludo {
class AudioFX;
class GameUI;
class TurnIndicator;
}  // namespace ludo

namespace ludo::app {

class SceneLook;

// A picture from the art folder, as a sprite of `size`.
engine::Sprite Art(const std::string& file, engine::Vec2 size);

// A child of `parent` drawing `art` at `size` world units in `layer`, above the parent's own picture.
engine::SpriteRenderer& LayeredSprite(engine::Scene& scene, const std::string& name, engine::SceneObject& parent,
                                      const std::string& art, engine::Vec2 size, const std::string& layer, int order);

// The selection screen "MainSelectionScreen": the logo, the rows of choices, Play and the bottom
// bar. Returns the bar's sound button.
engine::UIButton& BuildSelectionScreen(engine::Scene& scene, engine::SceneObject& canvas, GameUI& ui,
                                       SceneLook& look, AudioFX* audio);

struct GameplayControls {
    engine::SceneObject* screen = nullptr;  // "GameplayScreen"
    engine::UIButton* home = nullptr;
    engine::UIButton* sound = nullptr;
    TurnIndicator* turn = nullptr;  // on `uiObject`
};

// The in-game controls "GameplayScreen" (Home, sound, the debug builds' forced rolls) and whose
// turn it is: the yard's glow on the board, the seats' labels and no-move notes beside the dice.
GameplayControls BuildGameplayControls(engine::Scene& scene, engine::SceneObject& canvas,
                                       engine::SceneObject& uiObject, BoardObjects& board, GameUI& ui,
                                       SceneLook& look, AudioFX* audio);

// The game-over screen "GameOverScreen": the title, the headline, the rows of ranks, Home and Play
// again, and the confetti. Returns its Home button.
engine::UIButton& BuildGameOverScreen(engine::Scene& scene, engine::SceneObject& canvas, GameUI& ui, SceneLook& look,
                                      AudioFX* audio);

}  // namespace ludo::app
