#pragma once
// The seats' names of pass-and-play games: a Names button beside the game-mode tiles while Local is
// chosen, and its panel with a field for each colour.
#include "engine/scene.hpp"

namespace ludo {
class AudioFX;
class GameUI;
class KeyboardFocus;
class SeatNames;
}  // namespace ludo

namespace ludo::app {

class SceneLook;

// Adds the names (on the GameUI object), the button ("NamesButton") and the panel ("NamesPanel",
// fields "NameRed" .. "NameYellow") to a game scene whose selection screen and turn indicator are
// built; while a name is typed, `focus` leaves the keys to it.
SeatNames& BuildSeatNames(engine::Scene& scene, GameUI& ui, SceneLook& look, AudioFX* audio, KeyboardFocus* focus);

}  // namespace ludo::app
