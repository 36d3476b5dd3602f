// Every reader of JSON from outside reads the whole text: one with a NUL byte in it is refused with
// the reason, never read up to the NUL (where the JSON library would stop, ignoring the rest).
#include <gtest/gtest.h>

#include <functional>
#include <string>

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

TEST(JsonReaders, TextWithANulByteIsRefusedWithItsPlace) {
    const Reader readers[] = {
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
        {"any JSON", R"([1, 2, 3])",
         [](const std::string& t, std::string& why) { return engine::ParseJson(t, &why).has_value(); }},
    };
    for (const Reader& r : readers) {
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

TEST(JsonReaders, ParseJsonSaysWhichFault) {
    struct Case {
        std::string text;
        engine::JsonFault fault;
    };
    const Case cases[] = {
        {R"({"a": [1, 2.5, "x", null]})", engine::JsonFault::None},
        {std::string("{}\0", 3), engine::JsonFault::NulByte},
        {R"({"a": 1e400})", engine::JsonFault::NumberOutOfRange},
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
