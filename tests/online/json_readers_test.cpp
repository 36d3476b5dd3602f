// Every reader of JSON from outside reads the whole text: one with a NUL byte in it is refused with
// the reason, never read up to the NUL (where the JSON library would stop, ignoring the rest).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/devices.hpp"
#include "engine/json.hpp"
#include "online/clients/config_values.hpp"
#include "online/clients/messages.hpp"
#include "online/zorvik_games.hpp"

namespace ludo::test {
namespace {

struct Reader {
    const char* name;
    std::string text;  // well-formed for this reader
    // Reads `text`; on refusal returns false with the reason in `why`.
    std::function<bool(const std::string& text, std::string& why)> read;
};

std::vector<Reader> Readers() {
    return {
        {"remote settings", R"({"ads_status": 1})",
         [](const std::string& t, std::string& why) { return clients::ConfigValues::ParseFlat(t, &why).has_value(); }},
        {"promoted games", R"({"adVersion": 1, "zorvikgames": []})",
         [](const std::string& t, std::string& why) { return ParseZorvikGames(t, &why).has_value(); }},
        {"push message", R"({"title": "Hi", "body": "there"})",
         [](const std::string& t, std::string& why) { return clients::ParsePushMessage(t, &why).has_value(); }},
        {"preferences", R"({"sound": 1})",
         [](const std::string& t, std::string& why) {
             engine::FilePrefs::Contents c;
             return engine::FilePrefs::Parse(t, c, why);
         }},
        {"any JSON", R"({"a": [1, 2, 3]})",
         [](const std::string& t, std::string& why) { return engine::ParseJson(t, &why).has_value(); }},
    };
}

// `inner` as the value of a new first key, inside `levels` arrays.
std::string WithNested(const std::string& text, int levels, const std::string& inner = "1") {
    return "{\"deep\": " + std::string(static_cast<size_t>(levels), '[') + inner +
           std::string(static_cast<size_t>(levels), ']') + ", " + text.substr(1);
}

TEST(JsonReaders, TextWithANulByteIsRefusedWithItsPlace) {
    for (const Reader& r : Readers()) {
        SCOPED_TRACE(r.name);
        std::string why;
        ASSERT_TRUE(r.read(r.text, why)) << why;
        // The text up to the NUL is well-formed on its own; what follows it would be lost.
        const std::string cut = r.text + std::string(1, '\0') + "{\"more\": 2}";
        why.clear();
        EXPECT_FALSE(r.read(cut, why));
        EXPECT_NE(why.find("a NUL byte at byte " + std::to_string(r.text.size())), std::string::npos) << why;
    }
}

// A deep text is refused before anything is built from it: reading it whole would take memory for
// every level, and every later step that walks it (writing it back out) stack.
TEST(JsonReaders, TextNestedBeyondTheLimitIsRefusedWithItsReason) {
    struct Case {
        int levels;  // arrays around the new key's value; the object itself is one more level
        bool refused;
    };
    const Case cases[] = {{engine::kMaxJsonDepth - 1, false}, {engine::kMaxJsonDepth, true}, {100000, true}};
    for (const Reader& r : Readers()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(r.name) + ", " + std::to_string(c.levels) + " levels");
            // A reader of a flat object refuses any nesting; here only the depth's reason counts.
            std::string why;
            const bool read = r.read(WithNested(r.text, c.levels), why);
            const bool saysDeep = why.find("nested deeper than 64 levels at byte ") != std::string::npos;
            EXPECT_EQ(saysDeep, c.refused) << why;
            if (c.refused) {
                EXPECT_FALSE(read);
            }
        }
    }
    // Brackets inside strings are text, not levels.
    std::string why;
    EXPECT_TRUE(engine::ParseJson("[\"" + std::string(1000, '[') + "\\\"\"]", &why)) << why;
}

TEST(JsonReaders, ParseJsonSaysWhichFault) {
    struct Case {
        std::string text;
        engine::JsonFault fault;
    };
    const Case cases[] = {
        {R"({"a": [1, 2.5, "x", null]})", engine::JsonFault::None},
        {std::string("{}\0", 3), engine::JsonFault::NulByte},
        {R"({"a": 1e400})", engine::JsonFault::NumberOutOfRange},
        {std::string(65, '[') + std::string(65, ']'), engine::JsonFault::TooDeep},
        {std::string(64, '[') + std::string(64, ']'), engine::JsonFault::None},
        {R"({"a": )", engine::JsonFault::Malformed},
        {R"({"a": 1} trailing)", engine::JsonFault::Malformed},
        {"", engine::JsonFault::Malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string why;
        engine::JsonFault fault = engine::JsonFault::Malformed;
        const auto j = engine::ParseJson(c.text, &why, &fault);
        EXPECT_EQ(fault, c.fault);
        EXPECT_EQ(j.has_value(), c.fault == engine::JsonFault::None);
        EXPECT_EQ(why.empty(), c.fault == engine::JsonFault::None) << why;
    }
}

}  // namespace
}  // namespace ludo::test
