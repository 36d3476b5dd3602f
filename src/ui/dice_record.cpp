/*
 * Counts dice rolls in an SQLite database, by game, seat and face, and reads them back as totals.
 * Awake opens a file in the storage folder, and Open falls back to a database in memory when there
 * is no folder or the file cannot be used. BeginGame only notes what kind of game is coming: the
 * first Record creates its row, in the same transaction as the roll, while ContinueGame takes up
 * an existing row. ThisGame and AllGames read the counts, and version_ moves with each new game
 * and stored roll so that a reader knows when to ask again.
 */
#include "ui/dice_record.hpp"

#include <sqlite3.h>

#include "engine/log.hpp"

namespace ludo {

namespace {

// A prepared statement, finalised when it goes out of scope. Values are always bound, never spliced.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        // A null database or a failed prepare leaves stmt_ null. Bind then does nothing and Step
        // answers SQLITE_MISUSE, so a chain of calls needs no check in between.
        if (db && sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    // A copy would finalise the same handle twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool Ok() const { return stmt_ != nullptr; }
    // Parameters are numbered from 1, but the columns read by Column from 0.
    Statement& Bind(int index, std::int64_t value) {
        if (stmt_) sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }
    // Has no null check of its own: call it only after Step has returned SQLITE_ROW.
    std::int64_t Column(int index) const { return sqlite3_column_int64(stmt_, index); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// The primary key of faces is the conflict target of the inserts in Record. IF NOT EXISTS leaves
// an older games table as it was, so HasOnlineColumn has to run after this.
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

// The query must select seat, face, drawn and shown in that order. Face 1 goes to index 0 and face
// 6 to index 5. A failed statement ends the loop at once and leaves the counts as they were passed
// in.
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

// The seat indexes the array unchecked, so it must be 0 to 3.
long long DiceCounts::Rolls(int seat) const {
    long long n = 0;
    for (long long c : seats[static_cast<size_t>(seat)].drawn) n += c;
    return n;
}

DiceRecord::DiceRecord() = default;
DiceRecord::~DiceRecord() { Close(); }

// SQLite refuses to close a connection with unfinalised statements; each Statement here is a local
// of the method using it, so none is left by now.
void DiceRecord::Close() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

void DiceRecord::Awake() {
    const engine::IStorage* storage = scene().devices().storage;
    Open(storage && !storage->Folder().empty() ? storage->Folder() / kFileName : std::filesystem::path());
}

bool DiceRecord::Exec(const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    // On failure SQLite allocates the message and the caller must free it; freeing null does
    // nothing.
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

void DiceRecord::Open(const std::filesystem::path& file) {
    Close();
    // A game's id means something only in the database it came from.
    game_ = 0;
    if (!file.empty()) {
        // The storage folder is made with the first file written to it; the record may come first.
        std::error_code ec;
        if (file.has_parent_path() && !std::filesystem::exists(file.parent_path(), ec)) {
            std::filesystem::create_directories(file.parent_path(), ec);
            std::filesystem::permissions(file.parent_path(), std::filesystem::perms::owner_all, ec);
        }
        // Even a failed open usually hands back a handle, which carries the error text and still
        // has to be closed.
        const int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // WAL with normal syncing: a roll's commit does not wait for the disk, and a crash loses at
        // most the last rolls, never the file.
        if (rc == SQLITE_OK && Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;") && Exec(kSchema) &&
            HasOnlineColumn()) {
            inMemory_ = false;
            // Private to the user, like every file of the storage folder (SQLite's side files follow it).
            std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
            return;
        }
        // Logged before Close, which gives up the handle the message is read from.
        engine::Log("Dice record: cannot use " + file.string() + " (" + (db_ ? sqlite3_errmsg(db_) : "no memory") +
                    "); this session's rolls are kept in memory only");
        Close();
    }
    inMemory_ = true;
    // If this fails too, db_ stays null: Record then drops every roll and the queries find
    // nothing.
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK || !Exec(kSchema)) Close();
}

bool DiceRecord::HasOnlineColumn() {
    // Preparing is enough to learn whether the column exists, so the query is never stepped.
    Statement q(db_, "SELECT online FROM games LIMIT 1");
    return q.Ok() || Exec(kAddOnline);
}

// Stores nothing yet, so a game left before its first roll leaves no row behind.
void DiceRecord::BeginGame(int seats, bool online) {
    game_ = 0;
    ++version_;
    seats_ = seats;
    online_ = online;
}

bool DiceRecord::ContinueGame(std::int64_t gameId, int seats) {
    seats_ = seats;
    game_ = 0;
    Statement q(db_, "SELECT seats FROM games WHERE id = ?");
    // The seat count must match as well as the id. Otherwise game_ stays 0 and the next roll
    // starts a new row.
    if (gameId > 0 && q.Bind(1, gameId).Step() == SQLITE_ROW && q.Column(0) == seats) {
        game_ = gameId;
        return true;
    }
    return false;
}

void DiceRecord::Record(int seat, int drawn, int shown) {
    if (!db_ || seat < 0 || seat > 3 || drawn < 1 || drawn > 6 || shown < 1 || shown > 6) return;
    if (!Exec("BEGIN")) return;
    bool ok = true;
    // game_ takes the new id only after the commit, so a rollback cannot leave it pointing at a
    // row that was undone.
    std::int64_t game = game_;
    if (game == 0) {
        Statement add(db_, "INSERT INTO games(seats, online) VALUES(?, ?)");
        ok = add.Bind(1, seats_).Bind(2, online_ ? 1 : 0).Step() == SQLITE_DONE;
        // Read before the inserts into faces, which would change the last row id.
        game = sqlite3_last_insert_rowid(db_);
    }
    // Drawn 6 and shown 4 add one to drawn in the row of face 6 and one to shown in the row of
    // face 4. When both are 6, the second insert meets the first one's row and updates it.
    Statement d(db_,
                "INSERT INTO faces(game, seat, face, drawn) VALUES(?, ?, ?, 1) "
                "ON CONFLICT(game, seat, face) DO UPDATE SET drawn = drawn + 1");
    ok = ok && d.Bind(1, game).Bind(2, seat).Bind(3, drawn).Step() == SQLITE_DONE;
    Statement s(db_,
                "INSERT INTO faces(game, seat, face, shown) VALUES(?, ?, ?, 1) "
                "ON CONFLICT(game, seat, face) DO UPDATE SET shown = shown + 1");
    ok = ok && s.Bind(1, game).Bind(2, seat).Bind(3, shown).Step() == SQLITE_DONE;
    // A failed commit goes on to the rollback like a failed insert.
    if (ok && Exec("COMMIT")) {
        game_ = game;
        ++version_;
        return;
    }
    Exec("ROLLBACK");
    static bool told = false;  // a full disk would otherwise log every roll
    if (!told) engine::Log(std::string("Dice record: a roll could not be stored (") + sqlite3_errmsg(db_) + ")");
    told = true;
}

DiceCounts DiceRecord::ThisGame() const {
    DiceCounts out;
    if (game_ == 0) return out;
    Statement q(db_, "SELECT seat, face, drawn, shown FROM faces WHERE game = ?");
    q.Bind(1, game_);
    Fill(q, out);
    return out;
}

DiceCounts DiceRecord::AllGames(bool online) const {
    DiceCounts out;
    // Adds up the faces over the games whose online flag matches, giving one row per seat and
    // face.
    Statement q(db_,
                "SELECT seat, face, SUM(drawn), SUM(shown) FROM faces JOIN games ON games.id = faces.game "
                "WHERE games.online = ? GROUP BY seat, face");
    q.Bind(1, online ? 1 : 0);
    Fill(q, out);
    return out;
}

}  // namespace ludo
