/*
 * Counts dice rolls per seat and face in an SQLite file, falling back to a database in memory when
 * the file cannot be used. A roll is first queued in waiting_, then Store writes the whole queue
 * in one transaction and empties it only after the commit, so a failed write is tried again with
 * the next roll. The tallies add the queue to the stored rows, which keeps them right while a
 * write is outstanding. A game gets its row with its first stored roll; until then game_ is 0 and
 * the run_ number tells its rolls from those of other games.
 */
#include "stores/dice_record.hpp"

#include <sqlite3.h>

#include "engine/log.hpp"
#include "engine/safe_database.hpp"

namespace ludo {

namespace {

// A prepared statement, finalised when it goes out of scope. Values are always bound, never spliced.
class Statement {
public:
    // A null handle or SQL that does not compile leaves stmt_ null; Bind then does nothing and
    // Step returns SQLITE_MISUSE, so callers need only check the result of Step.
    Statement(sqlite3* db, const char* sql) {
        if (db && sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool Ok() const { return stmt_ != nullptr; }
    Statement& Bind(int index, std::int64_t value) {
        if (stmt_) sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }
    // Valid only after Step has returned SQLITE_ROW. Columns count from 0, while Bind counts from
    // 1.
    std::int64_t Column(int index) const { return sqlite3_column_int64(stmt_, index); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS games("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  seats INTEGER NOT NULL,"
    "  online INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS faces("
    "  game INTEGER NOT NULL REFERENCES games(id),"
    "  seat INTEGER NOT NULL,"
    "  face INTEGER NOT NULL,"
    "  drawn INTEGER NOT NULL DEFAULT 0,"
    "  shown INTEGER NOT NULL DEFAULT 0,"
    "  PRIMARY KEY(game, seat, face));";

// A record made before online games were counted apart: its games were all this machine's.
constexpr const char* kAddOnline = "ALTER TABLE games ADD COLUMN online INTEGER NOT NULL DEFAULT 0";

// Assigns rather than adds, so a query must yield one row per seat and face, and Add must run
// after it. Face 6 of seat 0 lands in seats[0].drawn[5].
void Fill(Statement& q, DiceCounts& out) {
    while (q.Step() == SQLITE_ROW) {
        const std::int64_t seat = q.Column(0), face = q.Column(1);
        if (seat < 0 || seat > 3 || face < 1 || face > 6) continue;  // rows the game never writes
        out.seats[static_cast<size_t>(seat)].drawn[static_cast<size_t>(face - 1)] = q.Column(2);
        out.seats[static_cast<size_t>(seat)].shown[static_cast<size_t>(face - 1)] = q.Column(3);
    }
}

}  // namespace

FaceCounts DiceCounts::AllDrawn() const {
    FaceCounts all{};
    for (const auto& s : seats)
        for (size_t f = 0; f < 6; ++f) all[f] += s.drawn[f];
    return all;
}

// Each roll raises exactly one drawn count, so their sum is the number of rolls. The seat is not
// checked here: it must be 0 to 3.
long long DiceCounts::Rolls(int seat) const {
    long long n = 0;
    for (long long c : seats[static_cast<size_t>(seat)].drawn) n += c;
    return n;
}

DiceRecord::DiceRecord() = default;
DiceRecord::~DiceRecord() { Close(); }

// Clearing db_ makes a second call harmless, which matters because both Open and the destructor
// come through here. Rolls in a memory database are not stored again, as it vanishes with the
// handle.
void DiceRecord::Close() {
    if (db_ && !inMemory_ && !waiting_.empty()) {
        // The last chance for the rolls still waiting: wait longer for the other copy of the game.
        sqlite3_busy_timeout(db_, kBusyWaitAtCloseMs);
        Store();
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

void DiceRecord::Awake() {
    const engine::IStorage* storage = scene().devices().storage;
    Open(storage && !storage->Folder().empty() ? storage->Folder() / kFileName : std::filesystem::path());
}

// Runs several statements in one call and stops at the first that fails. The message is dropped
// because callers read sqlite3_errmsg from the handle instead.
bool DiceRecord::Exec(const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

namespace {

// A free name beside `file` for a damaged copy: NAME.damaged, then NAME.damaged-2, ...
std::filesystem::path AsideName(const std::filesystem::path& file) {
    std::error_code ec;
    for (int n = 1;; ++n) {
        std::filesystem::path aside = file;
        aside += n == 1 ? std::string(".damaged") : ".damaged-" + std::to_string(n);
        if (!std::filesystem::exists(std::filesystem::symlink_status(aside, ec))) return aside;
    }
}

}  // namespace

// Ends with the file open, a memory database, or db_ null if even that fails, in which case Record
// ignores rolls. An empty path goes straight to memory.
void DiceRecord::Open(const std::filesystem::path& file) {
    Close();
    game_ = 0;
    waiting_.clear();
    if (!file.empty()) {
        // The storage folder is made with the first file written to it; the record may come first.
        std::error_code ec;
        if (file.has_parent_path() && !std::filesystem::exists(file.parent_path(), ec)) {
            std::filesystem::create_directories(file.parent_path(), ec);
            std::filesystem::permissions(file.parent_path(), std::filesystem::perms::owner_all, ec);
        }
        std::string why;
        std::string damaged;  // the log line's start when a damaged file was moved aside
        // The second pass happens only after a damaged file was moved away, and then starts with a
        // fresh one. Other errors, such as a locked file, leave the file where it is and end in
        // memory.
        for (int attempt = 0; attempt < 2; ++attempt) {
            int rc = engine::OpenDatabaseFile(file, &db_, why);
            if (rc == SQLITE_OK) {
                sqlite3_busy_timeout(db_, kBusyWaitMs);
                // WAL with normal syncing: a roll's commit does not wait for the disk, and a crash loses
                // at most the last rolls, never the file.
                if (Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;") && Exec(kSchema) &&
                    HasOnlineColumn()) {
                    inMemory_ = false;
                    if (!damaged.empty()) engine::Log(damaged + "; a new record is started");
                    return;
                }
                rc = sqlite3_errcode(db_);
                why = sqlite3_errmsg(db_);  // read before the handle goes
                sqlite3_close(db_);
                db_ = nullptr;
            }
            if (attempt > 0 || (rc != SQLITE_NOTADB && rc != SQLITE_CORRUPT)) break;
            // Not a database, or a damaged one: kept for a look, with its log, and the record starts anew.
            const std::filesystem::path aside = AsideName(file);
            std::filesystem::rename(file, aside, ec);
            if (ec) break;
            // The side files take the new name's suffixes so that SQLite still finds them with the
            // moved database, and none is left to be matched with the new file. A missing one is
            // no error.
            for (const char* side : {"-wal", "-shm", "-journal"}) {
                std::filesystem::path from = file, to = aside;
                from += side, to += side;
                std::filesystem::rename(from, to, ec);
            }
            damaged = "Dice record: " + file.string() + " was damaged (" + why + "); it is kept as " + aside.string();
        }
        engine::Log("Dice record: cannot use " + file.string() + " (" + why +
                    "); this session's rolls are kept in memory only");
    }
    inMemory_ = true;
    // sqlite3_open can hand back a handle even when it fails, so it is closed in either case.
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK || !Exec(kSchema)) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

// Preparing the query is the test: it fails to compile when the column is absent. It must run
// after kSchema, whose IF NOT EXISTS leaves an older games table unchanged.
bool DiceRecord::HasOnlineColumn() {
    Statement q(db_, "SELECT online FROM games LIMIT 1");
    return q.Ok() || Exec(kAddOnline);
}

// Writes nothing, so a game without a roll leaves no row. The new run_ keeps rolls still waiting
// from the last game out of this one's counts.
void DiceRecord::BeginGame(int seats, bool online) {
    game_ = 0;
    ++run_;
    ++version_;
    seats_ = seats;
    online_ = online;
}

// The stored seat count must match too. On false, game_ stays 0 and the next roll stored gets a
// new row.
bool DiceRecord::ContinueGame(std::int64_t gameId, int seats) {
    seats_ = seats;
    game_ = 0;
    ++run_;
    Statement q(db_, "SELECT seats FROM games WHERE id = ?");
    if (gameId > 0 && q.Bind(1, gameId).Step() == SQLITE_ROW && q.Column(0) == seats) {
        game_ = gameId;
        return true;
    }
    return false;
}

// The roll keeps the run, game and seats of this moment, so it goes to the right game even if
// stored after another has begun. Store's result can be ignored because a failed roll stays
// queued.
void DiceRecord::Record(int seat, int drawn, int shown) {
    if (!db_ || seat < 0 || seat > 3 || drawn < 1 || drawn > 6 || shown < 1 || shown > 6) return;
    waiting_.push_back({run_, game_, seats_, seat, drawn, shown, online_});
    ++version_;
    Store();
}

bool DiceRecord::Store() {
    if (waiting_.empty()) return true;
    std::string why;
    auto failed = [&] {
        why = sqlite3_errmsg(db_);  // before the rollback, which has its own message
        return false;
    };
    // The game rows made in this transaction, by session game.
    std::vector<std::pair<std::uint64_t, std::int64_t>> made;
    // Finds the game's row or inserts it. If two rolls of run 5 wait with game 0, the first
    // inserts a row and the second finds it in made; 0 means the insert failed.
    auto rowOf = [&](const WaitingRoll& r) -> std::int64_t {
        if (r.game != 0) return r.game;
        for (const auto& [run, id] : made)
            if (run == r.run) return id;
        Statement add(db_, "INSERT INTO games(seats, online) VALUES(?, ?)");
        if (add.Bind(1, r.seats).Bind(2, r.online ? 1 : 0).Step() != SQLITE_DONE) return 0;
        made.emplace_back(r.run, sqlite3_last_insert_rowid(db_));
        return made.back().second;
    };
    // IMMEDIATE takes the write lock up front, so any wait for another writer happens here and not
    // halfway through the rolls.
    bool ok = Exec("BEGIN IMMEDIATE") || failed();
    for (size_t i = 0; ok && i < waiting_.size(); ++i) {
        const WaitingRoll& r = waiting_[i];
        const std::int64_t game = rowOf(r);
        // Drawn and shown are counted apart because they may differ: drawn 6 and shown 2 adds one
        // to drawn in the row of face 6 and one to shown in that of face 2.
        Statement d(db_,
                    "INSERT INTO faces(game, seat, face, drawn) VALUES(?, ?, ?, 1) "
                    "ON CONFLICT(game, seat, face) DO UPDATE SET drawn = drawn + 1");
        Statement s(db_,
                    "INSERT INTO faces(game, seat, face, shown) VALUES(?, ?, ?, 1) "
                    "ON CONFLICT(game, seat, face) DO UPDATE SET shown = shown + 1");
        ok = (game != 0 && d.Bind(1, game).Bind(2, r.seat).Bind(3, r.drawn).Step() == SQLITE_DONE &&
              s.Bind(1, game).Bind(2, r.seat).Bind(3, r.shown).Step() == SQLITE_DONE) ||
             failed();
    }
    ok = ok && (Exec("COMMIT") || failed());
    if (!ok) {
        // A failed BEGIN opens no transaction, and some errors make SQLite roll back by itself;
        // autocommit is off only while one is still open.
        if (sqlite3_get_autocommit(db_) == 0) Exec("ROLLBACK");
        engine::LogOnce("Dice record: a roll could not be stored (" + why + ")",
                        "Dice record: a roll could not be stored (" + why +
                            "); it is counted and kept until it can be");
        return false;
    }
    // Only after the commit, since a rollback would have removed the row. Ids made for earlier
    // runs are not kept.
    for (const auto& [run, id] : made)
        if (run == run_) game_ = id;
    waiting_.clear();
    return true;
}

// Stored rolls have left waiting_, so nothing is counted twice. The online argument matters only
// when thisGameOnly is false.
void DiceRecord::Add(DiceCounts& counts, bool thisGameOnly, bool online) const {
    for (const WaitingRoll& r : waiting_) {
        if (thisGameOnly ? r.run != run_ : r.online != online) continue;
        auto& seat = counts.seats[static_cast<size_t>(r.seat)];
        ++seat.drawn[static_cast<size_t>(r.drawn - 1)];
        ++seat.shown[static_cast<size_t>(r.shown - 1)];
    }
}

DiceCounts DiceRecord::ThisGame() const {
    DiceCounts out;
    if (game_ != 0) {
        Statement q(db_, "SELECT seat, face, drawn, shown FROM faces WHERE game = ?");
        q.Bind(1, game_);
        Fill(q, out);
    }
    Add(out, true);
    return out;
}

DiceCounts DiceRecord::AllGames(bool online) const {
    DiceCounts out;
    Statement q(db_,
                "SELECT seat, face, SUM(drawn), SUM(shown) FROM faces JOIN games ON games.id = faces.game "
                "WHERE games.online = ? GROUP BY seat, face");
    q.Bind(1, online ? 1 : 0);
    Fill(q, out);
    Add(out, false, online);
    return out;
}

}  // namespace ludo
