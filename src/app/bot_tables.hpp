#pragma once
// Tables of bot levels on the rules core: `ludo simulate --bots LEVELS` plays mixed tables and
// `--dice-report` tests the drawn faces against a fair die.
#include <array>
#include <cstdint>

#include "engine/devices.hpp"
#include "rules/bot_level.hpp"

namespace ludo::app {

struct BotTableOptions {
    long long games = 1000;
    int players = 4;
    std::uint64_t seed = 1;
    std::array<BotLevel, 4> bots{BotLevel::Normal, BotLevel::Normal, BotLevel::Normal, BotLevel::Normal};
    bool diceReport = false;
    rules::Options rules;  // the house rules of every game
    int jobs = 1;
};

// Plays the games and prints the places per seat, the time per choice of each level and, when
// asked, the dice report. 0 on success; 1 when the position data is missing.
int RunBotTables(const BotTableOptions& options, const engine::IResources& resources);

}  // namespace ludo::app
