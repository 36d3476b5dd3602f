#pragma once
// The house rules on the selection screen: the Rules button (left of the game-mode tiles, across
// from the bot levels) and its panel of presets and options, and the badge on the game's top bar
// that names the rules of a game that is not Classic.
#include "engine/scene.hpp"

namespace ludo {
class AudioFX;
class GameLogic;
class GameUI;
class RulesChoice;
}  // namespace ludo

namespace ludo::app {

class SceneLook;

// Adds the panel ("RulesPanel"), its button ("RulesButton"), the top bar's badge ("RulesBadge") and
// the choice behind them to a game scene whose selection screen and in-game controls are built.
RulesChoice& BuildRulesPanel(engine::Scene& scene, GameUI& ui, GameLogic& logic, SceneLook& look, AudioFX* audio);

}  // namespace ludo::app
