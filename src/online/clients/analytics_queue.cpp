/*
 * Keeps analytics events in an SQLite table until they are removed by id. Open makes the folder
 * and the database, starts over when the file is unreadable, and has Prepare compile the two
 * statements that Append reuses and load the row count. Append inserts an event and then trims the
 * table to the cap; Oldest hands out a batch, and the ids in it are what Remove takes. One mutex
 * guards the connection, the prepared statements, the id state and count_, which follows the table
 * so that the cap check needs no query.
 */
#include "online/clients/analytics_queue.hpp"

#include <random>

#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/safe_database.hpp"

namespace ludo {

namespace {

// AUTOINCREMENT never hands out a seq again, even after the newest row is deleted, so ordering by
// seq stays the order of writing. UNIQUE also gives id an index, which the delete by id in Remove
// uses.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events ("
    " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
    " id TEXT NOT NULL UNIQUE,"
    " name TEXT NOT NULL,"
    " time INTEGER NOT NULL)";

// One statement with its parameters bound, finalised on scope exit.
struct Statement {
    sqlite3_stmt* s = nullptr;
    // A failed prepare leaves s null, which operator bool reports; finalising null does nothing.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Statement() { sqlite3_finalize(s); }
    explicit operator bool() const { return s != nullptr; }
};

// A text column whole, zero bytes included.
std::string Text(sqlite3_stmt* s, int column) {
    // The text is asked for before its length, since sqlite3_column_bytes then counts the bytes of
    // that same UTF-8 form. SQL NULL becomes an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, column))) : std::string();
}

bool Exec(sqlite3* db, const char* sql, std::string* why) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
    // The message is copied before sqlite3_free releases it; freeing null is harmless.
    if (why) *why = err ? err : sqlite3_errmsg(db);
    sqlite3_free(err);
    return false;
}

// Opens the database and makes sure it holds the queue; the error code tells a file that is not a
// database from other failures.
sqlite3* OpenDatabase(const std::filesystem::path& file, int& code, std::string& why) {
    sqlite3* db = nullptr;
    code = engine::OpenDatabaseFile(file, &db, why, SQLITE_OPEN_FULLMUTEX);
    if (code == SQLITE_OK) {
        // Waits up to two seconds for a lock held by another connection before giving up as busy.
        sqlite3_busy_timeout(db, 2000);
        // Keeps error codes to the primary ones, so that Open can compare them with
        // SQLITE_CORRUPT; an extended code for the same trouble would not be equal to it.
        sqlite3_extended_result_codes(db, 0);
        // WAL: each commit is in the log file before the call returns, so a killed process loses none;
        // NORMAL sync leaves the fsync to checkpoints, which only a power cut could make matter.
        if (Exec(db, "PRAGMA journal_mode=WAL", &why) && Exec(db, "PRAGMA synchronous=NORMAL", &why) &&
            Exec(db, kSchema, &why))
            return db;
        // Read before the close, as the code belongs to the connection. SQLite reads the file's
        // header lazily, so a file that is not a database often fails here, at the first
        // statements, and not at the open.
        code = sqlite3_errcode(db);
        sqlite3_close(db);
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<AnalyticsQueue> AnalyticsQueue::Open(const std::filesystem::path& file, std::size_t cap, std::string* why) {
    std::error_code ec;
    // An error here is not reported by itself; without the folder the open below fails and gives
    // the reason.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    int code = 0;
    std::string reason;
    sqlite3* db = OpenDatabase(file, code, reason);
    // Only these two codes set the file aside. A locked file or a refused permission leaves it in
    // place, with its events.
    if (!db && (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)) {
        // Unreadable already: keep it aside for a look, and queue anew.
        auto aside = file;
        aside += ".unreadable";
        std::filesystem::rename(file, aside, ec);
        // SQLite finds the log and shared-memory files by name, so the old ones must be gone
        // before a new database is opened under the same name.
        std::filesystem::remove(std::filesystem::path(file.string() + "-wal"), ec);
        std::filesystem::remove(std::filesystem::path(file.string() + "-shm"), ec);
        engine::Log("The analytics queue " + file.string() + " was unreadable (" + reason + "); moved to " +
                    aside.string() + " and started anew");
        db = OpenDatabase(file, code, reason);
    }
    if (!db) {
        if (why) *why = "cannot open the analytics queue " + file.string() + ": " + reason;
        return nullptr;
    }
    // From here q owns the connection: if Prepare fails, the destructor closes it, after the
    // message has been read from it.
    std::unique_ptr<AnalyticsQueue> q(new AnalyticsQueue(db, file, cap));
    if (!q->Prepare()) {
        if (why) *why = "cannot use the analytics queue " + file.string() + ": " + sqlite3_errmsg(db);
        return nullptr;
    }
    return q;
}

// A cap of 0 becomes 1, so the trim in Append never deletes the event just written. The clock is
// mixed into the second half of the id state, which varies the start beyond what random_device
// gives.
AnalyticsQueue::AnalyticsQueue(sqlite3* db, std::filesystem::path file, std::size_t cap)
    : db_(db), file_(std::move(file)), cap_(cap < 1 ? 1 : cap) {
    std::random_device rd;
    idState_[0] = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    idState_[1] = (static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^
                  static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// The statements go first, because sqlite3_close refuses to close a connection that still has
// some. After a failed Prepare they may be null, which finalize accepts.
AnalyticsQueue::~AnalyticsQueue() {
    sqlite3_finalize(insert_);
    sqlite3_finalize(dropOldest_);
    sqlite3_close(db_);
}

bool AnalyticsQueue::Prepare() {
    if (sqlite3_prepare_v2(db_, "INSERT INTO events (id, name, time) VALUES (?1, ?2, ?3)", -1, &insert_, nullptr) != SQLITE_OK)
        return false;
    // The inner SELECT picks the oldest rows, since a LIMIT directly on DELETE works only in
    // specially built SQLite libraries.
    if (sqlite3_prepare_v2(db_, "DELETE FROM events WHERE seq IN (SELECT seq FROM events ORDER BY seq LIMIT ?1)", -1,
                           &dropOldest_, nullptr) != SQLITE_OK)
        return false;
    Statement count(db_, "SELECT COUNT(*) FROM events");
    if (!count || sqlite3_step(count.s) != SQLITE_ROW) return false;
    count_ = sqlite3_column_int64(count.s, 0);
    return true;
}

std::string AnalyticsQueue::NewId() {
    // splitmix64 over a random start: unique within a run, and across runs and devices in practice.
    const std::uint64_t a = engine::SplitMix(idState_[0]);
    const std::uint64_t b = engine::SplitMix(idState_[1]);
    // Two halves of 16 hex digits and the closing zero. The zero padding keeps each id at 32
    // characters even when a half is small.
    char buf[33];
    std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(a), static_cast<unsigned long long>(b));
    return buf;
}

bool AnalyticsQueue::Append(const std::string& name, std::chrono::system_clock::time_point time) {
    const std::int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    std::lock_guard lock(mutex_);
    const std::string id = NewId();
    sqlite3_reset(insert_);
    sqlite3_bind_text(insert_, 1, id.c_str(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert_, 2, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert_, 3, ms);
    // No transaction is open here, so the insert commits by itself when the step returns
    // SQLITE_DONE.
    if (sqlite3_step(insert_) != SQLITE_DONE) {
        if (!loggedFailure_) engine::Log("Could not queue the analytics event " + name + ": " + sqlite3_errmsg(db_));
        loggedFailure_ = true;
        sqlite3_reset(insert_);
        return false;
    }
    sqlite3_reset(insert_);
    ++count_;
    if (count_ > static_cast<std::int64_t>(cap_)) {
        // Usually 1, but more after opening a fuller queue with a smaller cap: 1500 rows and a cap
        // of 1000 make the first Append count 1501 and drop 501 at once.
        const std::int64_t excess = count_ - static_cast<std::int64_t>(cap_);
        sqlite3_reset(dropOldest_);
        sqlite3_bind_int64(dropOldest_, 1, excess);
        if (sqlite3_step(dropOldest_) == SQLITE_DONE) {
            // Lowered only by what was really deleted. If the delete fails, count_ stays above the
            // cap and the next Append tries again with a larger excess; the new event is stored
            // either way.
            count_ -= sqlite3_changes(db_);
            if (!loggedDrop_)
                engine::Log("The analytics queue holds " + std::to_string(cap_) +
                            " events, its most; the oldest are dropped as new ones come");
            loggedDrop_ = true;
        }
        sqlite3_reset(dropOldest_);
    }
    return true;
}

std::vector<QueuedEvent> AnalyticsQueue::Oldest(int limit) {
    std::lock_guard lock(mutex_);
    std::vector<QueuedEvent> out;
    Statement s(db_, "SELECT seq, id, name, time FROM events ORDER BY seq LIMIT ?1");
    if (!s) return out;
    sqlite3_bind_int(s.s, 1, limit);
    // Any result other than a row ends the loop, so an error midway returns the events read so
    // far.
    while (sqlite3_step(s.s) == SQLITE_ROW) {
        QueuedEvent e;
        e.seq = sqlite3_column_int64(s.s, 0);
        e.id = Text(s.s, 1);
        e.name = Text(s.s, 2);
        e.timeMs = sqlite3_column_int64(s.s, 3);
        out.push_back(std::move(e));
    }
    return out;
}

bool AnalyticsQueue::Remove(const std::vector<std::string>& ids) {
    std::lock_guard lock(mutex_);
    // One transaction for the whole list: either every listed event goes or none does, with a
    // single commit.
    if (!Exec(db_, "BEGIN", nullptr)) return false;
    Statement s(db_, "DELETE FROM events WHERE id = ?1");
    bool ok = static_cast<bool>(s);
    for (size_t i = 0; ok && i < ids.size(); ++i) {
        sqlite3_reset(s.s);
        sqlite3_bind_text(s.s, 1, ids[i].c_str(), static_cast<int>(ids[i].size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(s.s) == SQLITE_DONE;
        // An id that is not in the table, or is listed twice, changes 0 rows and is no failure.
        if (ok) count_ -= sqlite3_changes(db_);
    }
    if (!ok || !Exec(db_, "COMMIT", nullptr)) {
        Exec(db_, "ROLLBACK", nullptr);
        // The loop has already lowered count_ for deletions that the rollback undid, so it is read
        // from the table again.
        Statement count(db_, "SELECT COUNT(*) FROM events");
        if (count && sqlite3_step(count.s) == SQLITE_ROW) count_ = sqlite3_column_int64(count.s, 0);
        return false;
    }
    return true;
}

std::int64_t AnalyticsQueue::Count() {
    std::lock_guard lock(mutex_);
    return count_;
}

std::vector<std::pair<std::string, std::int64_t>> AnalyticsQueue::CountsByName() {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, std::int64_t>> out;
    Statement s(db_, "SELECT name, COUNT(*) AS n FROM events GROUP BY name ORDER BY n DESC, name");
    while (s && sqlite3_step(s.s) == SQLITE_ROW)
        out.emplace_back(Text(s.s, 0), sqlite3_column_int64(s.s, 1));
    return out;
}

}  // namespace ludo
