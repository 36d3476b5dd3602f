#pragma once
// The Language pill on the selection screen (ui/language_choice.hpp).
#include "engine/scene.hpp"

namespace ludo {
class AudioFX;
class GameUI;
class LanguageChoice;
}  // namespace ludo

namespace ludo::app {

class SceneLook;

// Adds the pill ("LanguageButton", its word "Label") with its caption and hint to a game scene whose
// selection screen is built.
LanguageChoice& BuildLanguageChoice(engine::Scene& scene, GameUI& ui, SceneLook& look, AudioFX* audio);

}  // namespace ludo::app
