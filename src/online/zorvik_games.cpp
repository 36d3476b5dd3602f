/*
 * Converts the list of promoted games, with its version number, to JSON text and back. Writing
 * goes through templates shared by the sorted and the ordered JSON type. Reading is strict: the
 * helpers throw on a missing key or a wrong type, and ParseZorvikGames turns that into an empty
 * result with a reason.
 */
#include "engine/json.hpp"
#include "online/zorvik_games.hpp"

namespace ludo {

namespace {

template <typename Json>
void GameToJson(Json& j, const ZorvikGame& g) {
    j = Json::object();
    j["game_icon_url"] = g.game_icon_url;
    j["game_name"] = g.game_name;
    j["game_playstore_url"] = g.game_playstore_url;
}

template <typename Json>
void GamesToJson(Json& j, const ZorvikGames& g) {
    j = Json::object();
    j["adVersion"] = g.adVersion;
    // Made an array at once, so that no games are written as [] and not as null.
    Json list = Json::array();
    for (const auto& game : g.zorvikgames) {
        Json item;
        GameToJson(item, game);
        list.push_back(std::move(item));
    }
    j["zorvikgames"] = std::move(list);
}

const nlohmann::json& Member(const nlohmann::json& j, const char* key) {
    if (!j.is_object()) throw nlohmann::json::type_error::create(302, std::string("a record must be an object, not ") + j.type_name(), &j);
    // at() throws when the key is missing, so a field left out is an error and not an empty value.
    return j.at(key);
}

std::string Text(const nlohmann::json& j, const char* key) {
    const nlohmann::json& v = Member(j, key);
    if (!v.is_string()) throw nlohmann::json::type_error::create(302, std::string(key) + " must be text, not " + v.type_name(), &v);
    return v.get<std::string>();
}

}  // namespace

void to_json(nlohmann::ordered_json& j, const ZorvikGame& game) { GameToJson(j, game); }
void to_json(nlohmann::ordered_json& j, const ZorvikGames& games) { GamesToJson(j, games); }
void to_json(nlohmann::json& j, const ZorvikGame& game) { GameToJson(j, game); }
void to_json(nlohmann::json& j, const ZorvikGames& games) { GamesToJson(j, games); }

void from_json(const nlohmann::json& j, ZorvikGame& game) {
    game.game_icon_url = Text(j, "game_icon_url");
    game.game_name = Text(j, "game_name");
    game.game_playstore_url = Text(j, "game_playstore_url");
}

void from_json(const nlohmann::json& j, ZorvikGames& games) {
    const nlohmann::json& version = Member(j, "adVersion");
    // A whole number that fits: 3.0, "3" or 2^63 are not a version.
    if (!version.is_number_integer() || (version.is_number_unsigned() && version.get<std::uint64_t>() > INT64_MAX))
        throw nlohmann::json::type_error::create(302, std::string("adVersion must be a whole number, not ") + version.dump(), &version);
    // Cannot wrap after the check above; 2^63 would otherwise become -2^63. Negative versions are
    // accepted.
    games.adVersion = version.get<std::int64_t>();
    const nlohmann::json& list = Member(j, "zorvikgames");
    if (!list.is_array()) throw nlohmann::json::type_error::create(302, std::string("zorvikgames must be an array, not ") + list.type_name(), &list);
    games.zorvikgames.clear();
    games.zorvikgames.reserve(list.size());
    // One bad record throws and so refuses the whole list.
    for (const auto& item : list) games.zorvikgames.push_back(item.get<ZorvikGame>());
}

std::string ToJsonText(const ZorvikGames& games) {
    // The ordered type keeps the order of insertion, so adVersion comes before the games.
    nlohmann::ordered_json j = games;
    return j.dump();
}

std::optional<ZorvikGames> ParseZorvikGames(std::string_view text, std::string* why) {
    std::string problem;
    const auto j = engine::ParseJson(text, &problem);
    if (!j) {
        // Text of nothing but white space is reported as empty instead of with the parser's
        // message.
        if (why) *why = text.find_first_not_of(" \t\r\n") == std::string_view::npos ? "it is empty" : problem;
        return std::nullopt;
    }
    try {
        return j->get<ZorvikGames>();
    } catch (const std::exception& e) {
        if (why) *why = e.what();
        return std::nullopt;
    }
}

}  // namespace ludo
