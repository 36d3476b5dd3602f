/*
 * Reads outside JSON behind two scans that run before the library builds anything, one for NUL
 * bytes and one for nesting depth. Each failure passes through one helper that fills whichever
 * outputs the caller asked for.
 */
#include "engine/json.hpp"

namespace engine {

std::size_t JsonNestingBeyond(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;  // the escaped character cannot end the string
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 1, the text [[ returns 1, the offset of the second bracket.
            if (++depth > limit) return i;
        } else if (c == ']' || c == '}') {
            // Bracket kinds are not matched: [} balances here and is left for the parser to
            // reject.
            --depth;
        }
    }
    return std::string_view::npos;
}

std::optional<nlohmann::json> ParseJson(std::string_view text, std::string* why, JsonFault* fault) {
    auto fail = [&](JsonFault f, std::string reason) -> std::optional<nlohmann::json> {
        if (why) *why = std::move(reason);
        if (fault) *fault = f;
        return std::nullopt;
    };
    // A caller that reuses its fault variable reads None after a success, while why is then left
    // untouched.
    if (fault) *fault = JsonFault::None;
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos)
        return fail(JsonFault::NulByte, "a NUL byte at byte " + std::to_string(nul));
    if (const size_t deep = JsonNestingBeyond(text, kMaxJsonDepth); deep != std::string_view::npos)
        return fail(JsonFault::TooDeep,
                    "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels at byte " + std::to_string(deep));
    try {
        // out_of_range derives from exception, so its handler has to come first, or an overflowing
        // number would be reported as Malformed.
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::out_of_range& e) {
        // The library's one range error while parsing: "number overflow parsing '1e400'".
        return fail(JsonFault::NumberOutOfRange, e.what());
    } catch (const nlohmann::json::exception& e) {
        return fail(JsonFault::Malformed, e.what());
    }
}

}  // namespace engine
