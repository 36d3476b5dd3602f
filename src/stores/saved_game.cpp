/*
 * Turns a saved game into JSON text and back. ToText writes the choices of the game as names and
 * leaves the board state to rules::ToJson; FromText checks the same keys step by step and gives up
 * at the first that fails, with the reason in `why`. The name tables join the two directions,
 * since a name's place in its table gives the enum value.
 */
#include "stores/saved_game.hpp"

#include <nlohmann/json.hpp>

#include "engine/json.hpp"

namespace ludo {

namespace {

using Json = nlohmann::json;

// Each table must stay in the order of its enum, because indexes are cast to and from it; the file
// itself holds the names.
constexpr const char* kColorNames[] = {"Red", "Blue", "Green", "Yellow"};
constexpr const char* kTypeNames[] = {"Local", "WithBot"};
constexpr const char* kThemeNames[] = {"Bright", "Dark"};
constexpr const char* kCountNames[] = {"Two", "Three", "Four"};  // values 2..4
// Used for reading only: these must match what BotLevelName writes, or FromText refuses the save.
constexpr const char* kLevelNames[] = {"Easy", "Normal", "Hard"};

// The index of `name` among `names`, or -1.
template <size_t N>
int IndexOf(const Json& j, const char* key, const char* const (&names)[N]) {
    const auto it = j.find(key);
    // A missing key or a value of another type counts as an unknown name. The type test has to
    // come before get_ref, which throws on a mismatch.
    if (it == j.end() || !it->is_string()) return -1;
    for (size_t i = 0; i < N; ++i)
        if (it->get_ref<const std::string&>() == names[i]) return static_cast<int>(i);
    return -1;
}

}  // namespace

std::string SavedGame::ToText(std::string_view appVersion) const {
    Json j;
    j["format"] = kFormat;
    j["app"] = std::string(appVersion);
    j["userColor"] = kColorNames[static_cast<int>(userColor)];
    j["gameType"] = kTypeNames[static_cast<int>(gameType)];
    j["playerCount"] = kCountNames[static_cast<int>(playerCount) - 2];
    j["gameTheme"] = kThemeNames[static_cast<int>(gameTheme)];
    j["botLevel"] = BotLevelName(botLevel);
    j["diceRecordGame"] = diceRecordGame;
    j["easySeed"] = easySeed;
    j["state"] = rules::ToJson(state);
    return j.dump();
}

std::optional<SavedGame> SavedGame::FromText(std::string_view text, std::string_view appVersion,
                                             const BoardFor& boardFor, std::string& why) {
    // Text that does not parse becomes a discarded value, so one test covers it together with
    // valid JSON that is no object.
    const Json j = engine::ParseJson(text).value_or(Json::value_t::discarded);
    if (j.is_discarded() || !j.is_object()) {
        why = "not a saved game";
        return std::nullopt;
    }
    const auto format = j.find("format");
    const auto app = j.find("app");
    if (format == j.end() || !format->is_number_integer() || *format != kFormat || app == j.end() ||
        !app->is_string() || app->get_ref<const std::string&>() != appVersion) {
        why = "saved by another version of the game";
        return std::nullopt;
    }
    SavedGame g;
    const int color = IndexOf(j, "userColor", kColorNames), type = IndexOf(j, "gameType", kTypeNames),
              count = IndexOf(j, "playerCount", kCountNames), theme = IndexOf(j, "gameTheme", kThemeNames);
    const int level = IndexOf(j, "botLevel", kLevelNames);
    if (color < 0 || type < 0 || count < 0 || theme < 0 || level < 0) {
        why = "a choice of the game is missing or unknown";
        return std::nullopt;
    }
    g.userColor = static_cast<PlayerColor>(color);
    g.gameType = static_cast<GameType>(type);
    // "Three" has index 1 in its table and so becomes 3.
    g.playerCount = static_cast<PlayerCount>(count + 2);
    g.gameTheme = static_cast<GameTheme>(theme);
    g.botLevel = static_cast<BotLevel>(level);
    const auto record = j.find("diceRecordGame");
    const auto seed = j.find("easySeed");
    // The parser keeps non-negative integers as unsigned, so a negative seed is refused here.
    if (record == j.end() || !record->is_number_integer() || seed == j.end() || !seed->is_number_unsigned()) {
        why = "the dice record or the bot's seed is missing";
        return std::nullopt;
    }
    g.diceRecordGame = record->get<std::int64_t>();
    g.easySeed = seed->get<std::uint64_t>();
    const auto state = j.find("state");
    if (state == j.end()) {
        why = "the board is missing";
        return std::nullopt;
    }
    std::string stateWhy;
    auto s = rules::FromJson(*state, stateWhy);
    if (!s) {
        why = "the board is damaged: " + stateWhy;
        return std::nullopt;
    }
    // The paths must be this board's: the game draws every cell from its own position data.
    const std::optional<rules::Board> board = boardFor(s->seats);
    // Parts that are valid alone may still not fit together. `board` is tested before it is
    // dereferenced, and a finished game is refused too.
    if (s->seats != static_cast<int>(g.playerCount) || !board || !(s->board == *board) || rules::IsGameOver(*s)) {
        why = "the board does not belong to this game";
        return std::nullopt;
    }
    g.state = *s;  // the seats the game does not have are as in a new game
    return g;
}

}  // namespace ludo
