#pragma once
// The online screens of the game scene (Online, Host, Join) and the online parts of the game
// (the seats' timers, emotes, "Reconnecting…").
#include "app/board_builder.hpp"
#include "engine/scene.hpp"

namespace ludo {
class GameUI;
class OnlinePlay;
class TurnIndicator;
}  // namespace ludo

namespace ludo::app {

class SceneLook;

OnlinePlay& BuildOnlineScreens(engine::Scene& scene, engine::SceneObject& canvas, engine::SceneObject& gameplayScreen,
                               BoardObjects& board, GameUI& ui, TurnIndicator& turn, SceneLook& look);

}  // namespace ludo::app
