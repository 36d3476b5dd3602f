// Service settings from services.json and the command line.
#include "clients_fixture.hpp"
#include "engine/log.hpp"

namespace ludo::test {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    ServicesSettings Load(const ServicesFlags& flags = {}) {
        return LoadServicesSettings(home.path() / "config", home.path() / "data", flags);
    }
    void File(const std::string& text) { WriteText(home.path() / "config" / "services.json", text); }
    TempFolder home;
};

TEST_F(SettingsTest, WithoutFileOrFlagsEveryClientIsLocal) {
    const ServicesSettings s = Load();
    EXPECT_EQ(s.backendFolder, home.path() / "data" / "backend");
    EXPECT_EQ(s.dataFolder, home.path() / "data");
    EXPECT_TRUE(s.remoteConfigUrl.empty() && s.databaseUrl.empty() && s.analyticsUrl.empty() && s.messagesUrl.empty() &&
                s.adsUrl.empty());
    // A services.json that does not exist is a normal start, not a problem to report.
    EXPECT_TRUE(s.problems.empty());
}

TEST_F(SettingsTest, TheFileSetsEveryKeyAndAFlagWins) {
    File(R"({"backend-folder":"mine","remote-config-url":"https://a/rc","database-url":"https://a/db",
             "analytics-url":"https://a/an","messages-url":"https://a/msg","ads-url":"https://a/ads",
             "play_server":"ws://a:7420/"})");
    ServicesSettings s = Load();
    // A relative folder in the file is resolved against the config folder, while the default above
    // lies in the data folder.
    EXPECT_EQ(s.backendFolder, home.path() / "config" / "mine");
    EXPECT_EQ(s.remoteConfigUrl, "https://a/rc");
    EXPECT_EQ(s.databaseUrl, "https://a/db");
    EXPECT_EQ(s.analyticsUrl, "https://a/an");
    EXPECT_EQ(s.messagesUrl, "https://a/msg");
    EXPECT_EQ(s.adsUrl, "https://a/ads");
    EXPECT_EQ(s.playServer, "ws://a:7420/");

    const std::vector<std::string> args = {"--database-url", "http://127.0.0.1:9/db", "--backend-folder", "/tmp/b",
                                           "--ads-url", "http://x/ads", "--server", "ws://127.0.0.1:9/"};
    ServicesFlags flags;
    std::string error;
    // The loop has no step of its own: TakeServicesFlag moves i past the flag and its value, so
    // the eight arguments take four passes.
    for (std::size_t i = 0; i < args.size();) ASSERT_TRUE(TakeServicesFlag(args, i, flags, error) && error.empty());
    s = Load(flags);
    EXPECT_EQ(s.databaseUrl, "http://127.0.0.1:9/db");
    EXPECT_EQ(s.backendFolder, "/tmp/b");
    EXPECT_EQ(s.adsUrl, "http://x/ads");
    EXPECT_EQ(s.playServer, "ws://127.0.0.1:9/");
    EXPECT_EQ(s.remoteConfigUrl, "https://a/rc") << "keys without a flag keep the file's value";
}

TEST_F(SettingsTest, OtherArgumentsAreLeftAndAMissingValueIsAnError) {
    ServicesFlags flags;
    std::string error;
    std::size_t i = 0;
    const std::vector<std::string> other = {"--headless", "--database-urlx", "x"};
    EXPECT_FALSE(TakeServicesFlag(other, i, flags, error));
    // "--database-urlx" begins with a known flag, so this proves that the whole name is compared;
    // a refused argument also leaves i where it was.
    i = 1;
    EXPECT_FALSE(TakeServicesFlag(other, i, flags, error));
    EXPECT_EQ(i, 1u);
    EXPECT_TRUE(flags.Empty());
    const std::vector<std::string> missing = {"--messages-url"};
    i = 0;
    // True means only that the flag was recognised. The missing value is told through error, so a
    // caller has to check both, as the loop in the test above does.
    EXPECT_TRUE(TakeServicesFlag(missing, i, flags, error));
    EXPECT_EQ(error, "--messages-url needs a URL");
}

// A bad settings file never stops the game: each problem is one log line and the rest is used.
TEST_F(SettingsTest, BadFilesGiveALogLineAndTheDefaults) {
    // The text is a std::string because the last case holds a NUL: 28 bytes of valid JSON, the NUL
    // at offset 28 and 13 bytes more make the 42.
    struct Case {
        std::string text;
        const char* logged;
        const char* databaseUrl;
    } cases[] = {
        {"{\"database-url\":", "is not JSON", ""},
        {"[\"database-url\"]", "is not a JSON object", ""},
        {"", "is not JSON", ""},
        {R"({"database-url":5,"ads-url":"http://a/"})", "\"database-url\" needs a text value", ""},
        {R"({"databse-url":"http://a/","database-url":"http://b/"})", "unknown key \"databse-url\"", "http://b/"},
        {R"({"backend-folder":""})", "\"backend-folder\" is empty", ""},
        // What follows a NUL byte counts: the file is refused, not read up to it.
        {std::string("{\"database-url\":\"http://a/\"}\0{\"ads-url\":5}", 42),
         "is not JSON (a NUL byte at byte 28)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        File(c.text);
        engine::LogCapture log;
        const ServicesSettings s = Load();
        EXPECT_TRUE(log.Contains(c.logged));
        ASSERT_EQ(s.problems.size(), 1u);
        EXPECT_EQ(s.databaseUrl, c.databaseUrl);
        // This holds for the empty "backend-folder" too, which must not turn into the config
        // folder itself.
        EXPECT_EQ(s.backendFolder, home.path() / "data" / "backend");
    }
}

}  // namespace
}  // namespace ludo::test
