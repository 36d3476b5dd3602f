#pragma once
// The promoted-games list: the record the realtime database holds at its root, the game caches in
// "zorvikgames.json" and the uploader writes. Its JSON keys are the field names, in field order.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ludo {

// One promoted game.
struct ZorvikGame {
    std::string game_icon_url;       // its icon picture
    std::string game_name;           // as shown; without spaces it also names the icon file and the event
    std::string game_playstore_url;  // its store page
    friend bool operator==(const ZorvikGame&, const ZorvikGame&) = default;
};

// The list, in display order, with its version.
struct ZorvikGames {
    std::int64_t adVersion = 0;  // compared with the remote "zorvikgames_version"
    std::vector<ZorvikGame> zorvikgames;
    friend bool operator==(const ZorvikGames&, const ZorvikGames&) = default;
};

// Writing keeps the field order; keys the record does not declare are dropped.
void to_json(nlohmann::ordered_json& j, const ZorvikGame& game);
void to_json(nlohmann::ordered_json& j, const ZorvikGames& games);
void to_json(nlohmann::json& j, const ZorvikGame& game);
void to_json(nlohmann::json& j, const ZorvikGames& games);
// Reading takes the keys in any order and ignores others; a missing key or a value of another type
// (an "adVersion" that is not a whole number, a name that is not text) throws nlohmann::json's
// type_error or out_of_range.
void from_json(const nlohmann::json& j, ZorvikGame& game);
void from_json(const nlohmann::json& j, ZorvikGames& games);

// The record as compact JSON text, keys in field order.
std::string ToJsonText(const ZorvikGames& games);
// The record in `text`; nothing, and the reason in `why`, for text that is empty, not JSON, or not
// a record of this form (null, an array, a missing key, a value of another type).
std::optional<ZorvikGames> ParseZorvikGames(std::string_view text, std::string* why = nullptr);

}  // namespace ludo
