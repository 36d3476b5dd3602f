// Rooms' logs in SQLite, one database per room in write-ahead-log mode. A record is committed before
// the room sends its event; the write-ahead log keeps every commit across a killed process.
#include "server/room_store.hpp"

#include <sqlite3.h>

#include <chrono>
#include <system_error>

#include "engine/log.hpp"
#include "engine/safe_file.hpp"
#include "online/clients/game_protocol.hpp"

namespace ludo::server {

namespace fs = std::filesystem;

namespace {

// The most names tried for one base name, both here and in Archive, so that a search through taken
// names comes to an end.
constexpr int kMostLogsOfACode = 10000;

// Tries CODE.json, then CODE-2.json and so on, and returns an empty path when all are taken. The
// check does not follow links, so a dangling symbolic link also counts as a taken name.
fs::path FreeLogName(const fs::path& first) {
    std::error_code ec;
    for (int n = 1; n <= kMostLogsOfACode; ++n) {
        const fs::path p = n == 1 ? first
                                  : first.parent_path() / (first.stem().string() + "-" + std::to_string(n) + ".json");
        if (!fs::exists(fs::symlink_status(p, ec))) return p;
    }
    return {};
}

class SqliteLog final : public RoomLog {
public:
    // The statement goes before the connection: SQLite refuses to close a database that still has
    // prepared statements. After a failed Open either pointer may be null.
    ~SqliteLog() override {
        if (insert_) sqlite3_finalize(insert_);
        if (db_) sqlite3_close(db_);
    }
    bool Open(const fs::path& file, std::string& why) {
        // NOMUTEX leaves out SQLite's own lock on the connection, so one log must not be used by
        // two threads at a time; the room's strand sees to that. NOFOLLOW refuses a path that is a
        // symbolic link.
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
        if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) return Fail(why);
        // Commits survive a killed process in the write-ahead log (NORMAL syncs at checkpoints).
        const char* setup =
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
            "CREATE TABLE IF NOT EXISTS events(version INTEGER PRIMARY KEY, record TEXT NOT NULL);";
        if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK) return Fail(why);
        // Prepared once and used again by each Append. As version is the primary key, a second
        // record of the same version makes the insert fail and Append return false.
        if (sqlite3_prepare_v2(db_, "INSERT INTO events(version, record) VALUES(?, ?)", -1, &insert_, nullptr) != SQLITE_OK)
            return Fail(why);
        return true;
    }
    explicit SqliteLog(fs::path exportTo = {}) : exportTo_(std::move(exportTo)) {}
    bool Records(std::vector<std::string>& out, std::string& why) const override {
        out.clear();
        return Read(out, why);
    }
    void Finished(const std::string& exported) override {
        if (exportTo_.empty()) return;
        // A code comes back once its room has closed: the logs of its earlier games stay as they
        // are, and this one takes the first free name of CODE.json, CODE-2.json, CODE-3.json, ...
        const fs::path file = FreeLogName(exportTo_);
        std::string why;
        if (file.empty())
            engine::Log("Room log " + exportTo_.filename().string() + " could not be kept: no free name for it");
        else if (!engine::WriteFileAtomically(file, exported, &why))
            engine::Log("Room log " + file.filename().string() + " could not be kept: " + why);
    }
    // Adds to `out` without clearing it, and may leave the first records there when it fails.
    // Versions must run 1, 2, 3 without a gap: with rows 1, 2 and 4 the third row is compared with
    // 3, and the log is refused. An empty table reads as no records.
    bool Read(std::vector<std::string>& out, std::string& why) const {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT version, record FROM events ORDER BY version", -1, &st, nullptr) != SQLITE_OK)
            return Fail(why);
        std::int64_t expect = 1;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (sqlite3_column_int64(st, 0) != expect++) {
                sqlite3_finalize(st);
                why = "a version is missing";
                return false;
            }
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            out.emplace_back(text ? text : "");
        }
        sqlite3_finalize(st);
        // The loop ends on whatever is not a row; only SQLITE_DONE means that the last record was
        // reached.
        if (rc != SQLITE_DONE) return Fail(why);
        return true;
    }
    bool Append(std::int64_t version, const std::string& record) override {
        sqlite3_reset(insert_);
        sqlite3_bind_int64(insert_, 1, version);
        // SQLITE_STATIC makes SQLite use the caller's bytes without a copy. They need to last only
        // until the step below, and the next Append binds new ones before it steps.
        sqlite3_bind_text(insert_, 2, record.data(), static_cast<int>(record.size()), SQLITE_STATIC);
        const int rc = sqlite3_step(insert_);
        sqlite3_reset(insert_);
        // No transaction is opened around the insert, so it is one by itself, and SQLITE_DONE
        // means it is committed.
        return rc == SQLITE_DONE;
    }

private:
    bool Fail(std::string& why) const {
        why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        return false;
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    fs::path exportTo_;  // where the finished game's log is kept for `ludo verify`
};

}  // namespace

RoomStore::RoomStore(fs::path data) : data_(std::move(data)) {}

bool RoomStore::Prepare(std::string& why) {
    std::error_code ec;
    for (const char* sub : {"rooms", "closed", "unreadable", "seeds", "logs"}) {
        fs::create_directories(data_ / sub, ec);
        if (ec) {
            why = "cannot make " + (data_ / sub).string() + ": " + ec.message();
            return false;
        }
        // Sets owner-only access on folders that already existed as well as on new ones.
        fs::permissions(data_ / sub, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    return true;
}

std::unique_ptr<RoomLog> RoomStore::Create(const std::string& code, std::string& why) {
    // The code becomes part of a file name, so its form is checked before a path is built from it.
    if (!online::IsRoomCode(code)) {
        why = "not a room code";
        return nullptr;
    }
    const fs::path file = data_ / "rooms" / (code + ".sqlite");
    std::error_code ec;
    // Open would quietly open an existing database, so a code already on disk is refused here.
    // NewRoom compares this exact text to decide whether to draw another code.
    if (fs::exists(fs::symlink_status(file, ec))) {
        why = "the code is in use";
        return nullptr;
    }
    auto log = std::make_unique<SqliteLog>(data_ / "logs" / (code + ".json"));
    if (!log->Open(file, why)) return nullptr;
    return log;
}

std::vector<RoomStore::Saved> RoomStore::LoadOpen(std::vector<std::string>& problems) {
    std::vector<Saved> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(data_ / "rooms", ec)) {
        const fs::path p = entry.path();
        // The -wal and -shm files beside a database have other extensions (".sqlite-wal"), so they
        // are passed over here.
        if (p.extension() != ".sqlite" || !entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
        const std::string code = p.stem().string();
        if (!online::IsRoomCode(code)) continue;
        auto log = std::make_unique<SqliteLog>(data_ / "logs" / (code + ".json"));
        Saved s;
        s.code = code;
        std::string why;
        if (!log->Open(p, why) || !log->Read(s.records, why)) {
            problems.push_back("Room " + code + ": its log cannot be read (" + why + "); moved to unreadable/");
            // Closes the database before its file is moved.
            log.reset();
            fs::rename(p, data_ / "unreadable" / p.filename(), ec);
            continue;
        }
        s.log = std::move(log);
        out.push_back(std::move(s));
    }
    return out;
}

void RoomStore::Archive(const std::string& code) {
    if (!online::IsRoomCode(code)) return;
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    std::error_code ec;
    const fs::path from = data_ / "rooms" / (code + ".sqlite");
    // Never over an earlier room of the same code closed in the same second.
    fs::path to = data_ / "closed" / (code + "-" + std::to_string(stamp) + ".sqlite");
    for (int n = 2; fs::exists(fs::symlink_status(to, ec)) && n <= kMostLogsOfACode; ++n)
        to = data_ / "closed" / (code + "-" + std::to_string(stamp) + "-" + std::to_string(n) + ".sqlite");
    fs::rename(from, to, ec);
    // SQLite finds the write-ahead log by the database's name, so the side files must take the new
    // name too. After an orderly close they are usually gone, and a failed rename is ignored.
    for (const char* side : {"-wal", "-shm"}) fs::rename(from.string() + side, to.string() + side, ec);
}

}  // namespace ludo::server
