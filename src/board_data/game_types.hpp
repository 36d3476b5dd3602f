#pragma once
// The four choices of a game and their names as text.
#include <string_view>

namespace ludo {

enum class PlayerColor { Red = 0, Blue = 1, Green = 2, Yellow = 3 };
enum class GameType { Local = 0, WithBot = 1 };
enum class PlayerCount { Two = 2, Three = 3, Four = 4 };  // the value is the number of seats
enum class GameTheme { Bright = 0, Dark = 1 };

constexpr std::string_view ToString(PlayerColor c) {
    switch (c) {
        case PlayerColor::Red: return "Red";
        case PlayerColor::Blue: return "Blue";
        case PlayerColor::Green: return "Green";
        case PlayerColor::Yellow: return "Yellow";
    }
    return "";
}
constexpr std::string_view ToString(GameType t) { return t == GameType::Local ? "Local" : "WithBot"; }
constexpr std::string_view ToString(PlayerCount c) {
    switch (c) {
        case PlayerCount::Two: return "Two";
        case PlayerCount::Three: return "Three";
        case PlayerCount::Four: return "Four";
    }
    return "";
}
constexpr std::string_view ToString(GameTheme t) { return t == GameTheme::Bright ? "Bright" : "Dark"; }

}  // namespace ludo
