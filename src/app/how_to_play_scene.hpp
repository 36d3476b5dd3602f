#pragma once
// How to play: a panel opened from the selection screen with the rules in short, the keys, and what
// the marks on the pieces mean.
#include "engine/scene.hpp"

namespace ludo {
class AudioFX;
class GameUI;
}  // namespace ludo

namespace ludo::app {

class SceneLook;

// Adds the panel ("HowToPlayPanel") and its button ("HowToPlayButton", right of the selection
// screen's theme tiles) to a game scene whose selection screen is built; returns the panel.
engine::SceneObject& BuildHowToPlay(engine::Scene& scene, GameUI& ui, SceneLook& look, AudioFX* audio);

}  // namespace ludo::app
