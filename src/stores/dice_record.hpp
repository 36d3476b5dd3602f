#pragma once
// The dice record: for each seat, how often each face was drawn and how often each was shown, in
// the game being played and over every game played on this machine. Kept in SQLite in the private
// storage folder ("dice_record.db"), so that a player can check the dice for themselves.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/scene.hpp"
#include "engine/translate.hpp"

struct sqlite3;

namespace ludo {

// Counts by face: entry f - 1 for face f.
using FaceCounts = std::array<long long, 6>;

struct SeatDiceCounts {
    FaceCounts drawn{};  // the uniform draws of 1 to 6
    FaceCounts shown{};  // the faces the die showed, after the rules about sixes
};

struct DiceCounts {
    std::array<SeatDiceCounts, 4> seats{};
    // The drawn faces of every seat together: what the fairness test looks at.
    FaceCounts AllDrawn() const;
    long long Rolls(int seat) const;
};

// The one line that says which rules change a drawn face, shown beside the counts.
inline constexpr const char* kDiceRulesLine =
    engine::N_("Rules that change a drawn face: a seat with every piece at home always rolls a six; "
               "the third six in a row becomes a 1 to 5.");

class DiceRecord : public engine::Component {
public:
    static constexpr const char* kFileName = "dice_record.db";

    DiceRecord();
    ~DiceRecord() override;
    DiceRecord(const DiceRecord&) = delete;
    DiceRecord& operator=(const DiceRecord&) = delete;

    // Opens the record in the storage folder, or in memory when the scene has no storage.
    void Awake() override;
    // Opens `file` (created when missing); "" opens a record in memory. A damaged file (no database)
    // is moved aside, kept, and a new record started, with one log line. A file that cannot be opened
    // (a link, a folder, no room) is left untouched: the record then lives in memory, with one log line.
    void Open(const std::filesystem::path& file);

    // A new game starts; its row is made with its first roll. Online games' dice are the server's,
    // and are counted apart from this machine's own.
    void BeginGame(int seats, bool online = false);
    // A resumed game goes on counting into its own row, when the record still has it; false otherwise
    // (then the game counts as new from here).
    bool ContinueGame(std::int64_t gameId, int seats);
    // The game being counted, or 0 before its first roll.
    std::int64_t CurrentGame() const { return game_; }

    // One roll of `seat`: the number drawn (1 to 6) and the face shown (1 to 6). Others are ignored.
    // A roll that cannot be stored yet (another copy of the game holds the file, the disk is full) is
    // kept, counted, and stored with a later roll or when the record closes.
    void Record(int seat, int drawn, int shown);
    // Rolls counted but not yet stored.
    std::size_t Waiting() const { return waiting_.size(); }

    DiceCounts ThisGame() const;
    // Every game of one kind: this machine's own dice, or online games'.
    DiceCounts AllGames(bool online = false) const;
    bool InMemory() const { return inMemory_; }
    // Changes with every roll stored, so that an open panel knows when to read the counts again.
    unsigned long long Version() const { return version_; }

    // How long a store waits for another copy of the game to finish its own, in milliseconds.
    static constexpr int kBusyWaitMs = 200;
    static constexpr int kBusyWaitAtCloseMs = 2000;

private:
    struct WaitingRoll {
        std::uint64_t run;     // which game of this session (BeginGame / ContinueGame count them)
        std::int64_t game;     // its row, or 0 when the row is still to be made
        int seats, seat, drawn, shown;
        bool online;
    };
    bool Exec(const char* sql);
    bool HasOnlineColumn();  // adds it to a record from before online games
    // Stores the waiting rolls in one transaction; false, with the reason logged once, when it cannot.
    bool Store();
    // The waiting rolls of this game (`thisGameOnly`), or of every game of one kind.
    void Add(DiceCounts& counts, bool thisGameOnly, bool online = false) const;
    void Close();

    sqlite3* db_ = nullptr;
    bool inMemory_ = true;
    std::int64_t game_ = 0;
    int seats_ = 0;
    bool online_ = false;
    std::uint64_t run_ = 0;
    std::vector<WaitingRoll> waiting_;
    unsigned long long version_ = 0;
};

}  // namespace ludo
