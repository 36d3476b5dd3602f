#pragma once
// How strongly the computer's seats play in a WithBot game, and the choices of the levels besides
// the rules' own bot (rules::BotChoice, which is Normal).
#include <cstdint>
#include <optional>
#include <string_view>

#include "rules/core.hpp"

namespace ludo {

// Normal is the bot of the rules, the default; the values are stored in the preference "botLevel".
enum class BotLevel { Easy = 0, Normal = 1, Hard = 2 };

inline constexpr const char* kBotLevelPref = "botLevel";

inline constexpr const char* BotLevelName(BotLevel level) {
    switch (level) {
        case BotLevel::Easy: return "Easy";
        case BotLevel::Hard: return "Hard";
        default: return "Normal";
    }
}

// From a stored value: anything that is not a level gives nothing.
inline std::optional<BotLevel> BotLevelFromInt(int value) {
    if (value < 0 || value > 2) return std::nullopt;
    return static_cast<BotLevel>(value);
}

// "easy", "normal" or "hard" (as the command line writes them).
inline std::optional<BotLevel> ParseBotLevel(std::string_view text) {
    if (text == "easy") return BotLevel::Easy;
    if (text == "normal") return BotLevel::Normal;
    if (text == "hard") return BotLevel::Hard;
    return std::nullopt;
}

namespace rules {

// Easy: one of the movable pieces at random. The pick is a hash of `seed` and the state, so a game
// with the same seed and the same dice makes the same picks, also after it is resumed.
int EasyChoice(const State& s, int seat, int face, std::uint8_t movable, std::uint64_t seed);

// Hard: an expectimax over the dice. Each movable piece is tried on a copy of the state, then each
// face of the next two rolls (the seat's own when a move earned one, with its best move; else the
// next seat's, moving as the rules' bot does); the positions reached are valued by the seat's progress
// against the others', where a piece that other seats could soon capture counts for less.
int HardChoice(const State& s, int seat, int face, std::uint8_t movable);

// The level's piece among `movable` (two or more pieces); Normal is BotChoice.
int LevelChoice(BotLevel level, const State& s, int seat, int face, std::uint8_t movable, std::uint64_t seed);

// How Hard values a position for `seat` (larger is better); exposed for tests.
double HardValue(const State& s, int seat);

}  // namespace rules

}  // namespace ludo
