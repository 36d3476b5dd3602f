// The services on the local clients, over a backend folder that holds damaged or hostile files:
// the game starts, shows nothing it should not, and writes only into its storage folder.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "online/clients/online_clients.hpp"
#include "online/services_fixture.hpp"
#include "platform/image_codec.hpp"

namespace ludo::test {
namespace {

struct BackendCase {
    const char* name;
    const char* remoteConfig;  // nullptr: no file
    const char* database;      // nullptr: no file
    const char* cache;         // nullptr: no cache yet
    const char* line;          // a line the start must log
    const char* last;          // the line that ends the start's work, when `line` does not
};
void PrintTo(const BackendCase& c, std::ostream* os) { *os << c.name; }

class LocalBackendTest : public ServicesFixture, public ::testing::WithParamInterface<BackendCase> {
protected:
    static void Put(const fs::path& file, const char* text) {
        if (!text) return;
        std::ofstream(file, std::ios::binary) << text;
    }
};

TEST_P(LocalBackendTest, DamagedFilesGiveALogLineAndTheGameGoesOnWritingOnlyItsStorageFolder) {
    const BackendCase& c = GetParam();
    const fs::path backend = root / "backend";
    fs::create_directories(backend);
    Put(backend / "remote_config.json", c.remoteConfig);
    Put(backend / "database.json", c.database);
    Put(folder / "zorvikgames.json", c.cache);

    auto run = NewRun();
    ServicesSettings settings = ServicesSettings::Defaults(folder);
    settings.backendFolder = backend;
    auto clients = MakeOnlineClients(settings, ClientContext::ForScene(*run->scene, &platform::ImageCodec()));
    FirebaseManager& f = run->Firebase();
    f.prerequisites = clients->prerequisites.get();
    f.remoteConfig = clients->remoteConfig.get();
    f.messaging = clients->messaging.get();
    f.analytics = clients->analytics.get();
    f.database = clients->database.get();
    f.imageDownloader = clients->images.get();
    f.imageCodec = clients->codec;
    run->Ads().adClient = clients->ads.get();
    // The local clients read on worker threads: frames until the start's last line comes. The
    // bound only ends a start that hangs.
    const char* last = c.last ? c.last : c.line;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!log.Contains(last) && std::chrono::steady_clock::now() < giveUp) {
        run->Settle(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    run->Settle();

    ASSERT_TRUE(log.Contains(last)) << last << ::testing::PrintToString(log.Lines());
    EXPECT_TRUE(log.Contains(c.line)) << c.line << ::testing::PrintToString(log.Lines());
    EXPECT_FALSE(run->Shown("UpdatePanel"));
    EXPECT_FALSE(run->Shown("ZorvikGamesButton"));
    // The backend folder holds what the test put there, and nothing was written beside the storage folder.
    std::vector<std::string> expected;
    if (c.database) expected.push_back("backend/database.json");
    if (c.remoteConfig) expected.push_back("backend/remote_config.json");
    auto outside = FilesOutsideStorage();
    std::sort(outside.begin(), outside.end());
    EXPECT_EQ(outside, expected) << ::testing::PrintToString(outside);
    EXPECT_TRUE(Icons().empty());
    run.reset();  // the scene goes before its clients, as in the game
}

INSTANTIATE_TEST_SUITE_P(
    Backends, LocalBackendTest,
    ::testing::Values(
        BackendCase{"MalformedRemoteConfig", "{\"ads_status\": 1,", nullptr, nullptr, "Fetch encountered an error.", nullptr},
        BackendCase{"RemoteConfigNotAnObject", "[1, 2, 3]", nullptr, nullptr, "Fetch encountered an error.", nullptr},
        BackendCase{"MalformedDatabase", "{\"zorvikgames_status\": 1}", "{\"adVersion\": 1, \"zorvikgames\": [",
                    nullptr, "Error", nullptr},
        BackendCase{"DatabaseOfAnotherShape", "{\"zorvikgames_status\": 1}", "{\"games\": 3}", nullptr,
                    "does not hold a promoted-games list", nullptr},
        BackendCase{"HostileDatabase", "{\"zorvikgames_status\": 1}",
                    "{\"adVersion\": 1, \"zorvikgames\": [{\"game_icon_url\": \"https://x.example/../../../../etc/passwd\","
                    " \"game_name\": \"../../escape\", \"game_playstore_url\": \"file:///etc/passwd\"}]}",
                    nullptr, "Downloading from the web and cache it", "Null callback"},
        BackendCase{"DamagedCache", "{\"zorvikgames_status\": 1}", nullptr, "\x89PNG not json at all",
                    "it counts as missing", "does not hold a promoted-games list"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ludo::test
