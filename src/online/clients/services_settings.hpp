#pragma once
// Which form each client takes and where it reaches its backend: from the command line and from
// services.json in the config folder (a flag wins over the file).
//
//   --backend-folder DIR        the local backend (default: backend/ in the private data folder)
//   --remote-config-url URL     remote configuration by http instead of remote_config.json
//   --database-url URL          the realtime database by http instead of database.json
//   --analytics-url URL         queued analytics events are sent there in batches
//   --messages-url URL          push messages from a server-sent-events stream
//   --ads-url URL               advertisement creatives from there
//   --server URL                the game server of online games ("play_server" in services.json);
//                               none: Host starts one inside the game
//
// services.json holds the same keys without the dashes, e.g. {"database-url": "https://..."};
// a relative backend folder there is taken from the config folder.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {
struct AppPaths;
}

namespace ludo {

struct ServicesSettings {
    std::filesystem::path dataFolder;     // the private data folder: the analytics queue lives here
    std::filesystem::path backendFolder;  // the local form's backend folder
    // An empty URL gives that client its local form.
    std::string remoteConfigUrl;
    std::string databaseUrl;
    std::string analyticsUrl;
    std::string messagesUrl;
    std::string adsUrl;
    std::string playServer;  // ws://HOST:PORT/ of online games

    double connectTimeoutSeconds = 3;
    double readTimeoutSeconds = 5;
    double requestDeadlineSeconds = 10;       // a whole request (a stream: until its head has come)
    std::size_t maxHeaderBytes = 64 * 1024;   // an answer's status line and headers, together
    int maxHeaderLines = 100;
    // The push stream is reopened after a failure this long, doubled after each failure in a row.
    double messagesFirstRetrySeconds = 1;
    double messagesLongestRetrySeconds = 60;
    std::size_t maxBodyBytes = 1 << 20;       // a larger answer is refused (configuration, database)
    std::size_t maxImageBytes = 2 << 20;      // a larger picture is refused
    std::size_t analyticsQueueCap = 100000;   // events kept before the oldest are dropped
    int analyticsBatchSize = 500;             // events per POST
    // Whether queued events are posted to the analytics URL from the start; false until the player
    // says yes to sending (then events stay in the queue).
    bool analyticsSending = true;

    // Settings problems found while reading (a malformed services.json, an unknown key); each was
    // logged once. The settings hold what could be read.
    std::vector<std::string> problems;

    // Local forms everywhere, rooted in `dataFolder`.
    static ServicesSettings Defaults(const std::filesystem::path& dataFolder);
};

// The service flags of one command line, before services.json is merged in. Set only what was given.
struct ServicesFlags {
    std::optional<std::filesystem::path> backendFolder;
    std::optional<std::string> remoteConfigUrl, databaseUrl, analyticsUrl, messagesUrl, adsUrl, playServer;
    bool Empty() const;
};

// Takes one service flag at args[i] with its value, moving i past it. False when args[i] is not a
// service flag (i unchanged); `error` is set when it is one but its value is missing.
bool TakeServicesFlag(const std::vector<std::string>& args, std::size_t& i, ServicesFlags& flags, std::string& error);
inline constexpr const char* kServicesFlagsUsage =
    "[--backend-folder DIR] [--remote-config-url URL] [--database-url URL] [--analytics-url URL] "
    "[--messages-url URL] [--ads-url URL] [--server URL]";

// The defaults, then services.json in `configFolder`, then the flags.
ServicesSettings LoadServicesSettings(const std::filesystem::path& configFolder,
                                      const std::filesystem::path& dataFolder, const ServicesFlags& flags);
ServicesSettings LoadServicesSettings(const engine::AppPaths& paths, const ServicesFlags& flags);

// The settings of this run, set by the play command before the scene is built; nothing in tests and
// in commands that set none.
void SetLaunchServicesSettings(std::optional<ServicesSettings> settings);
const std::optional<ServicesSettings>& LaunchServicesSettings();

}  // namespace ludo
