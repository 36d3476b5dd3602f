#pragma once
// The four choices of a game and their names as text.
#include <string_view>

namespace ludo {

enum class PlayerColor { Red = 0, Blue = 1, Green = 2, Yellow = 3 };
// Online: seats played on other devices too, through a game server.
enum class GameType { Local = 0, WithBot = 1, Online = 2 };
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
constexpr std::string_view ToString(GameType t) {
    switch (t) {
        case GameType::Local: return "Local";
        case GameType::WithBot: return "WithBot";
        case GameType::Online: return "Online";
    }
    return "";
}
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
