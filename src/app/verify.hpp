#pragma once
// Checking an online game's dice from its room log's text, on the game's own board: what
// `ludo verify FILE` and the game-over screen's Check the dice button both run.
#include <string_view>

#include "engine/devices.hpp"
#include "fair/check.hpp"

namespace ludo::app {

// Reads the log (bounded in size and depth), loads the board for its seats from `resources` and
// checks every roll.
fair::CheckResult CheckRoomLogText(std::string_view text, const engine::IResources& resources);

}  // namespace ludo::app
