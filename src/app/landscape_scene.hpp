#pragma once
// The game scene's landscape arrangement (ui/landscape_layout.hpp), wired to the objects the scene
// built: the board, its dice, the background, the in-game corner controls and the full-canvas shades.
#include "app/board_builder.hpp"
#include "engine/scene.hpp"

namespace ludo {
class LandscapeLayout;
class TurnIndicator;
}  // namespace ludo

namespace ludo::app {

class SceneLook;

// Builds on a game scene whose other screens are all built; `background` is the scene's first
// object, so that the arrangement runs before every screen in a frame step.
LandscapeLayout& BuildLandscapeLayout(engine::Scene& scene, engine::SceneObject& background, BoardObjects& board,
                                      TurnIndicator& turn, SceneLook& look);

}  // namespace ludo::app
