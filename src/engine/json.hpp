#pragma once
// Mapping plain records to and from JSON. A record declares its fields with nlohmann's
// NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE (keys in field order) and these helpers do the rest.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/log.hpp"

namespace engine {

// Compact JSON (no spaces or line breaks). Keys keep the record's field order where the record maps
// to nlohmann::ordered_json; records declared with NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE map only to
// nlohmann::json, whose keys come out sorted.
template <typename T>
std::string ToCompactJson(const T& record) {
    if constexpr (std::is_constructible_v<nlohmann::ordered_json, const T&>) {
        nlohmann::ordered_json j = record;
        return j.dump();
    } else {
        nlohmann::json j = record;
        return j.dump();
    }
}

// What kept a text from being read as JSON.
enum class JsonFault { None, NulByte, TooDeep, NumberOutOfRange, Malformed };

// The deepest nesting of arrays and objects any JSON the game reads from outside may have. Nothing it
// reads comes near; a deeper text would cost memory and stack in every step that walks it.
inline constexpr int kMaxJsonDepth = 64;

// The byte offset of the first `[` or `{` (outside strings) that opens a level beyond `limit`, or
// npos when the text never goes deeper than `limit`. Counts brackets only: it builds nothing.
std::size_t JsonNestingBeyond(std::string_view text, int limit);

// Parses the whole of `text` as JSON: the one way the game reads JSON from outside (files, servers,
// saved games). On failure `why` (when given) says what is wrong: "a NUL byte at byte N" (the JSON
// library would stop there as at the end of the text and ignore the rest), "nested deeper than 64
// levels at byte N" (found before anything is built), the library's account of a number beyond a
// double's range or of malformed text. `fault` (when given) says which.
std::optional<nlohmann::json> ParseJson(std::string_view text, std::string* why = nullptr, JsonFault* fault = nullptr);

// Parses `text` as a T. Malformed text, or text of another shape, gives std::nullopt and one log
// line naming `what` (for example the resource name).
template <typename T>
std::optional<T> ParseRecord(std::string_view text, std::string_view what) {
    std::string why;
    auto j = ParseJson(text, &why);
    if (!j) {
        Log("Could not read " + std::string(what) + ": " + why);
        return std::nullopt;
    }
    try {
        return j->get<T>();
    } catch (const std::exception& e) {
        Log("Could not read " + std::string(what) + ": " + e.what());
        return std::nullopt;
    }
}

}  // namespace engine
