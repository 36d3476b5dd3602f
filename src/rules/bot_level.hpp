#pragma once
// How strongly the computer's seats play in a WithBot game.
#include <optional>
#include <string_view>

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

}  // namespace ludo
