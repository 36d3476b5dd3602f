/*
 * Prints the analytics queue kept in the data folder to standard output, with failures going to
 * standard error. The run passes through a chain of early exits before anything is listed:
 * arguments, data folder, queue file, then opening it. Exit status 2 means wrong usage, 1 a
 * missing data folder or a queue that would not open, and 0 a listing or no queue file.
 */
#include "app/analytics_tool.hpp"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "engine/devices.hpp"
#include "online/clients/analytics_queue.hpp"

namespace ludo::app {

namespace {

// "2026-12-23 21:05:01.123 UTC"
std::string TimeText(std::int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char buf[48];
    // strftime returns the length without the terminating null, so the milliseconds are written
    // over that null and continue the same string; 1123 ms gives second 1 and ".123".
    const size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    std::snprintf(buf + n, sizeof buf - n, ".%03d UTC", static_cast<int>(((ms % 1000) + 1000) % 1000));
    return buf;
}

}  // namespace

int RunAnalyticsTool(const std::vector<std::string>& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "usage: ludo tool analytics\n");
        return 2;
    }
    const engine::AppPaths paths = engine::AppPaths::FromEnvironment();
    if (paths.dataDir.empty()) {
        std::fprintf(stderr, "ludo tool analytics: no home folder was found, so there is no analytics queue\n");
        return 1;
    }
    const std::filesystem::path file = paths.dataDir / kAnalyticsQueueFile;
    std::error_code ec;
    // Tested before opening, so that an absent queue counts as success, not as a failure to open.
    if (!std::filesystem::exists(file, ec)) {
        std::printf("No analytics events are queued (there is no queue at %s)\n", file.c_str());
        return 0;
    }
    std::string why;
    auto queue = AnalyticsQueue::Open(file, static_cast<std::size_t>(-1), &why);
    if (!queue) {
        std::fprintf(stderr, "ludo tool analytics: %s\n", why.c_str());
        return 1;
    }
    const auto events = queue->Oldest(-1);
    std::printf("%zu analytics event%s queued in %s, oldest first:\n", events.size(), events.size() == 1 ? "" : "s",
                file.c_str());
    for (const QueuedEvent& e : events)
        std::printf("  %s  %s  %s\n", TimeText(e.timeMs).c_str(), e.id.c_str(), e.name.c_str());
    const auto counts = queue->CountsByName();
    if (!counts.empty()) std::printf("By name:\n");
    for (const auto& [name, n] : counts) std::printf("  %8lld  %s\n", static_cast<long long>(n), name.c_str());
    return 0;
}

}  // namespace ludo::app
