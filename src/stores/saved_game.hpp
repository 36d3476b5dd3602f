#pragma once
// The saved game: what Resume needs to put a game back exactly as it was when its last turn
// settled (the rules state, the four choices, the bot level), in the file "savedgame.json" of the
// private storage folder.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "board_data/game_types.hpp"
#include "rules/bot_level.hpp"
#include "rules/core.hpp"

namespace ludo {

struct SavedGame {
    static constexpr const char* kFileName = "savedgame.json";
    static constexpr int kFormat = 1;
    // A saved game takes a few kilobytes; a larger file is no saved game and is not read.
    static constexpr std::uintmax_t kMaxBytes = 64 * 1024;

    PlayerColor userColor = PlayerColor::Red;
    GameType gameType = GameType::Local;
    PlayerCount playerCount = PlayerCount::Two;
    GameTheme gameTheme = GameTheme::Bright;
    BotLevel botLevel = BotLevel::Normal;
    rules::State state;  // between two rolls: `state.turn`'s die is lit
    std::int64_t diceRecordGame = 0;  // the game's row in the dice record, 0 for none
    std::uint64_t easySeed = 0;       // the seed of the Easy bot's picks

    // The file's text, marked with `appVersion`.
    std::string ToText(std::string_view appVersion) const;
    // The board of a game of this many seats, from the game's position data; nothing when missing.
    using BoardFor = std::function<std::optional<rules::Board>(int seats)>;
    // A save read back, or nothing with `why` set: not JSON, another format or app version, a
    // choice that is no value, or a state that is not one the game could reach on its board with
    // these choices.
    static std::optional<SavedGame> FromText(std::string_view text, std::string_view appVersion, const BoardFor& boardFor,
                                             std::string& why);
};

}  // namespace ludo
