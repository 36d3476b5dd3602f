#pragma once
// The analytics queue: an SQLite database in the private data folder, one row per event (a unique
// id, the name, the time), in WAL mode so that an event written survives the app being killed.
// Events leave it only when a sender has had them accepted.
#include <sqlite3.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace ludo {

inline constexpr const char* kAnalyticsQueueFile = "analytics.sqlite";

struct QueuedEvent {
    std::int64_t seq = 0;   // order of writing
    std::string id;         // unique, 32 hex digits
    std::string name;
    std::int64_t timeMs = 0;  // milliseconds since 1970-01-01 UTC
};

// Safe to use from several threads at once.
class AnalyticsQueue {
public:
    // Opens (or makes) the queue. A file that is not a database is moved aside with one log line and a
    // fresh queue made. Nothing (and `why`) when no queue can be had at all.
    static std::unique_ptr<AnalyticsQueue> Open(const std::filesystem::path& file, std::size_t cap, std::string* why);
    ~AnalyticsQueue();
    AnalyticsQueue(const AnalyticsQueue&) = delete;
    AnalyticsQueue& operator=(const AnalyticsQueue&) = delete;

    // Writes one event, committed before this returns. Past the cap the oldest events are dropped
    // (one log line per run). False (and one log line per run) when the write failed.
    bool Append(const std::string& name, std::chrono::system_clock::time_point time);
    // The oldest `limit` events, oldest first.
    std::vector<QueuedEvent> Oldest(int limit);
    // Removes the events with these ids (those sent); false when the database refused.
    bool Remove(const std::vector<std::string>& ids);
    std::int64_t Count();
    // Events by name, most frequent first (ties by name).
    std::vector<std::pair<std::string, std::int64_t>> CountsByName();
    const std::filesystem::path& File() const { return file_; }

private:
    AnalyticsQueue(sqlite3* db, std::filesystem::path file, std::size_t cap);
    bool Prepare();
    std::string NewId();

    std::mutex mutex_;
    sqlite3* db_;
    std::filesystem::path file_;
    std::size_t cap_;
    std::int64_t count_ = 0;
    bool loggedDrop_ = false;
    bool loggedFailure_ = false;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* dropOldest_ = nullptr;
    std::uint64_t idState_[2];
};

}  // namespace ludo
