#pragma once
// The rules of the game as a value: a compact game state and plain functions over it. Every rule
// is decided here, and only here: the six rules, which pieces may move, the bot's choice, a move
// with its captures, the ranking of finished seats and the turn change. Nothing here knows a
// scene, a clock, a tween or the log, and nothing allocates once a game is set up.
//
// How to use it:
//
//   rules::State s = rules::NewGame(board, 4);           // every piece at home, seat 0 to play
//   // A roll of the seat to play: the drawn number and the six rules (draw(lo, hi) is a uniform
//   // integer, asked again for 1..5 when a third six is turned into no six).
//   rules::RollResult roll = rules::Roll(s, s.turn, draw);
//   std::uint8_t movable = rules::Movable(s, s.turn, roll.face);   // bit k: piece k may move
//   int piece = rules::BotChoice(s, s.turn, roll.face);             // -1: none may move
//   if (piece >= 0) {
//       rules::MoveResult move = rules::ApplyMove(s, s.turn, piece);  // walk, destination, captures
//       rules::FinishResult end = rules::FinishTurn(s, s.turn);       // ranks a seat that finished
//       if (end.gameOver) ...;
//   }
//   int next = rules::ChangeTurn(s);   // the same seat again, or the next unfinished one
//
//   rules::PlayRoll(s, draw, chooser) does one whole roll this way and says what it did, and
//   rules::PlayOut(s, draw, chooser, maxRolls, onRoll) plays the rest of a game out roll by roll.
//   nlohmann::json j = rules::ToJson(s);  std::string why;  auto back = rules::FromJson(j, why);
//
// Shared cells (which pieces shrink, where each goes and on which layer) are decided by the
// Layout functions at the end of this file; the game's presenter turns them into tweens.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>

#include <nlohmann/json_fwd.hpp>

namespace ludo::rules {

inline constexpr int kMaxSeats = 4;
inline constexpr int kPiecesPerSeat = 4;
inline constexpr int kMaxPieces = kMaxSeats * kPiecesPerSeat;
inline constexpr int kPathLength = 57;  // path indices 0 (start cell) to 56 (destination)
inline constexpr int kDestination = 56;
inline constexpr int kAtHome = -1;
inline constexpr int kMaxCells = 128;  // global indices 0..127
inline constexpr int kMostSixes = 32767;  // the sixes counted in a row stop here

// How many bits of a mask are set (without relying on a popcount instruction).
constexpr int CountPieces(std::uint16_t m) {
    unsigned v = m;
    v = v - ((v >> 1) & 0x5555u);
    v = (v & 0x3333u) + ((v >> 2) & 0x3333u);
    v = (v + (v >> 4)) & 0x0F0Fu;
    return static_cast<int>((v + (v >> 8)) & 0x1Fu);
}

// A set of board cells by global index.
struct CellSet {
    std::array<std::uint64_t, 2> bits{};
    bool Has(int g) const { return g >= 0 && g < kMaxCells && ((bits[g >> 6] >> (g & 63)) & 1); }
    void Add(int g) { bits[g >> 6] |= std::uint64_t{1} << (g & 63); }
    void Remove(int g) { bits[g >> 6] &= ~(std::uint64_t{1} << (g & 63)); }
    bool operator==(const CellSet&) const = default;
};

// The board a game is played on: each seat's path (path index to global index) and the safe cells.
struct Board {
    std::array<std::array<std::uint8_t, kPathLength>, kMaxSeats> path{};
    CellSet safe;
    bool operator==(const Board&) const = default;
};

// The safe cells of the board: nothing is captured on them.
inline constexpr std::array<int, 8> kSafeCells{0, 8, 13, 21, 26, 34, 39, 47};

// A board from the seats' paths (each 57 global indices below kMaxCells) and the safe cells.
template <class Paths, class Cells = decltype(kSafeCells)>
Board MakeBoard(const Paths& paths, const Cells& safeCells = kSafeCells) {
    Board b;
    for (size_t s = 0; s < paths.size() && s < kMaxSeats; ++s)
        for (int p = 0; p < kPathLength; ++p) b.path[s][p] = static_cast<std::uint8_t>(paths[s][p]);
    for (int g : safeCells)
        if (g >= 0 && g < kMaxCells) b.safe.Add(g);
    return b;
}

// The house rules a game is played with, each a variation of one rule. The default value is the
// classic game, and a game with it plays exactly as the rules below describe.
struct Options {
    bool leaveOnOne = false;          // a piece leaves home on a 1 as well as on a 6
    bool captureRollsAgain = true;    // a capture earns another roll
    bool safeCells = true;            // nothing is captured on the stars and the start cells
    bool exactEnd = true;             // the centre takes an exact roll; off: a longer roll stops there
    bool threeSixesLoseTurn = false;  // a third six in a row loses the turn (instead of becoming 1 to 5)
    // The quick game: 0 for the whole game; 4 or 2 for a game in which every seat starts with one
    // piece on its start cell and the first seat to bring this many pieces home wins, the others
    // ranked by how far their pieces have walked.
    std::int8_t quick = 0;
    bool operator==(const Options&) const = default;
};

// The state of a game between two rolls (and, inside a roll, between its steps). Pieces are put
// on their path only through Place, which keeps the cells and the occupied sets in step.
struct State {
    Board board;
    std::int8_t seats = 0;
    std::int8_t turn = 0;         // the seat whose turn it is
    std::int8_t face = 0;         // the face of the last roll, 1..6 (0 before the first)
    bool rollAgain = false;       // the next turn change keeps the seat
    std::int16_t sixes = 0;       // sixes of the seat to play since the turn last passed
    std::int8_t winnerCount = 0;  // seats that brought all four pieces home, in finishing order
    std::array<std::int8_t, kMaxSeats> winners{};
    std::array<std::array<std::int8_t, kPiecesPerSeat>, kMaxSeats> index{};  // path index, -1 at home
    // Kept by Place: the cell of each piece (-1 at home) and the cells each seat stands on.
    std::array<std::array<std::int8_t, kPiecesPerSeat>, kMaxSeats> cell{};
    std::array<CellSet, kMaxSeats> occupied{};
    Options rules;  // the house rules of this game

    // Puts piece k of seat s at path index i (-1: home).
    void Place(int s, int k, int i) {
        const int from = cell[s][k];
        index[s][k] = static_cast<std::int8_t>(i);
        cell[s][k] = static_cast<std::int8_t>(i < 0 ? -1 : board.path[s][i]);
        if (from >= 0) {
            bool others = false;
            for (int j = 0; j < kPiecesPerSeat; ++j) others |= j != k && cell[s][j] == from;
            if (!others) occupied[s].Remove(from);
        }
        if (cell[s][k] >= 0) occupied[s].Add(cell[s][k]);
    }
    // Puts the four pieces of seat s at their path indices.
    void PlaceSeat(int s, const std::array<int, kPiecesPerSeat>& indices) {
        for (int k = 0; k < kPiecesPerSeat; ++k) Place(s, k, indices[k]);
    }
    // The global index of the cell piece k of seat s stands on; -1 at home.
    int Cell(int s, int k) const { return cell[s][k]; }
    int CellOfIndex(int s, int i) const { return i < 0 ? -1 : board.path[s][i]; }
    bool IsWinner(int s) const {
        for (int w = 0; w < winnerCount; ++w)
            if (winners[w] == s) return true;
        return false;
    }
    // Takes the position of `from` (everything but the board) onto this state's board, which must
    // be the same: a search that tries many moves over one board copies a third of the state.
    void CopyPosition(const State& from);
    bool operator==(const State&) const = default;
};

inline void State::CopyPosition(const State& from) {
    static_assert(std::is_trivially_copyable_v<State> && std::is_standard_layout_v<State>);
    static_assert(offsetof(State, board) == 0 && offsetof(State, seats) == sizeof(Board),
                  "the board comes first, and everything after it is the position");
    std::memcpy(&seats, &from.seats, sizeof(State) - offsetof(State, seats));
}

// A new game: every piece at home (a quick game: one piece of each seat on its start cell), seat 0
// to play, no sixes, no winners.
State NewGame(const Board& board, int seats, const Options& rules = {});

// Whether a piece at path index `index` may move with `face`: from home only on a six (or a one,
// with leaveOnOne), never from the destination, never past it (unless the rules let a longer roll
// stop there).
constexpr bool IsMovable(const Options& o, int index, int face) {
    if (index == kAtHome) return face == 6 || (o.leaveOnOne && face == 1);
    if (index == kDestination) return false;
    return index + face <= kDestination || !o.exactEnd;
}
constexpr bool IsMovable(int index, int face) { return IsMovable(Options{}, index, face); }
// The path index a piece at `index` (not at home) stops on with `face`.
constexpr int StopIndex(const Options& o, int index, int face) {
    return index + face <= kDestination || o.exactEnd ? index + face : kDestination;
}
// Whether cell g is safe in this game: a safe cell of the board, when the rules keep them.
inline bool IsSafeCell(const State& s, int g) { return s.rules.safeCells && s.board.safe.Has(g); }
// Whether a roll showing `face` is a third six that loses the turn: no piece may move with it.
inline bool LosesTurn(const State& s, int face) {
    return s.rules.threeSixesLoseTurn && face == 6 && s.sixes >= 3;
}

bool AllAtHome(const State& s, int seat);
bool AllAtDestination(const State& s, int seat);
// The seat has brought home the pieces its game asks for: all four, or a quick game's count.
bool HasFinished(const State& s, int seat);
// How far the pieces of `seat` have walked: one step out of home and one per cell after it.
int Walked(const State& s, int seat);
// A cell where pieces of two seats stand together though no game leaves them so, or -1. A walk that
// ends on a cell that is not safe sends every other seat's piece there home; only a safe cell, a
// piece just out of home on its start cell, and the destination share a cell.
int CellNoGameShares(const State& s);

// ---- The roll ----------------------------------------------------------------------------

struct RollResult {
    int drawn = 0;  // the number first drawn
    int face = 0;   // the face shown, after the six rules and the forced face
};

// The six rules on a drawn number, for `seat`. Returns the face, or 0 when a third six must be
// replaced by a number from 1 to 5 (then call SetFace with it). A third six that loses the turn
// stays a six, and LosesTurn says no piece moves with it.
int ApplySixRules(State& s, int seat, int drawn);
// The roll ends with `face` (after a forced face, if any): it becomes the state's last face.
void SetFace(State& s, int face);

// A whole roll of `seat`: draws 1..6, applies the six rules (drawing 1..5 for a third six), then
// the forced face when `forcedFace` is 1..6 (the rules are not applied again to it).
template <class Draw>
RollResult Roll(State& s, int seat, Draw&& draw, int forcedFace = 0) {
    RollResult r;
    r.drawn = draw(1, 6);
    r.face = ApplySixRules(s, seat, r.drawn);
    if (r.face == 0) r.face = draw(1, 5);
    if (forcedFace >= 1 && forcedFace <= 6) r.face = forcedFace;
    SetFace(s, r.face);
    return r;
}

// A roll settled elsewhere (by another copy of the game, a server or a list), played onto `s` as
// Roll would have played it: the six rules on the number drawn, then the face shown.
void ApplyRoll(State& s, int seat, const RollResult& roll);

// The pieces of `seat` that may move with `face`: bit k set when piece k may.
std::uint8_t Movable(const State& s, int seat, int face);

// ---- The bot ------------------------------------------------------------------------------

// The bot's three tests for piece k of `seat` with `face`.
bool WouldCapture(const State& s, int seat, int k, int face);
bool WouldLeaveHome(const State& s, int seat, int k, int face);
bool WouldReachSafeCell(const State& s, int seat, int k, int face);
// Among the pieces in `candidates` (a bit mask), the one furthest along its path; the lowest
// piece number among equals. -1 when there are none.
int FurthestPiece(const State& s, int seat, std::uint8_t candidates);
// The bot's piece for `seat` and `face`: the only movable piece; else the first in piece order
// that would capture, leave home or reach a safe cell; else the furthest. -1 when none may move.
int BotChoice(const State& s, int seat, int face);
// The same choice when the movable pieces are known already.
int BotChoiceAmong(const State& s, int seat, int face, std::uint8_t movable);

// ---- The move -----------------------------------------------------------------------------

struct Captured {
    std::int8_t seat = 0, piece = 0, from = 0;  // the captured piece and the path index it stood at
};

struct MoveResult {
    int seat = 0, piece = 0;
    int from = 0, to = 0;          // path indices; from -1 when leaving home
    int fromCell = -1, toCell = 0;  // global indices
    bool leftHome = false;
    bool reachedDestination = false;  // earns another roll
    bool safeCell = false;            // toCell is safe: nothing captured, every seat shares it
    int capturedCount = 0;            // pieces of other seats sent home, in piece order
    std::array<Captured, kMaxPieces> captured{};
};

// Moves piece k of `seat` by the state's face (which the caller has checked it may). Leaving home
// brings it to the start cell and captures nothing; a walk that ends on a cell that is not safe
// sends every piece of every other seat standing there home, except pieces on their own
// destination, which have left play. Reaching the destination or
// capturing lets the seat roll again.
MoveResult ApplyMove(State& s, int seat, int k);

// ---- The end of a turn --------------------------------------------------------------------

struct FinishResult {
    int rankedSeat = -1;  // the seat ranked by this turn, or -1
    int rank = -1;        // its rank, 0 for the first to finish
    bool gameOver = false;  // one seat is left unfinished
};

// After a move of `seat`: ranks it when it has just brought its fourth piece home (a quick game's
// count), and says whether the game is over. The seat that ends a quick game ranks the others
// too, by how far their pieces have walked (the lower seat first among equals).
FinishResult FinishTurn(State& s, int seat);

// The seat after seat t, and the next seat after t that has not finished.
int NextSeat(const State& s, int t);
int NextUnfinishedSeat(const State& s, int t);

// The turn change: the same seat again when it may roll again and has not finished, otherwise
// the next seat that has not finished (its sixes forgotten). Returns the seat to play.
int ChangeTurn(State& s);

bool IsGameOver(const State& s);

// ---- One whole roll -----------------------------------------------------------------------

struct RollRecord {
    int seat = 0;
    RollResult roll;
    std::uint8_t movable = 0;
    int piece = -1;  // -1: no piece could move
    MoveResult move;
    FinishResult finish;
    int next = -1;  // the seat to play next; -1 when the game is over
};

// One roll of the seat to play: roll, choice (choose(state, seat, face, movable) returns a movable
// piece, called only when two or more may move), move, end of turn and turn change.
template <class Draw, class Choose>
RollRecord PlayRoll(State& s, Draw&& draw, Choose&& choose) {
    RollRecord r;
    r.seat = s.turn;
    r.roll = Roll(s, r.seat, draw);
    r.movable = Movable(s, r.seat, r.roll.face);
    const int count = CountPieces(r.movable);
    if (count == 1) r.piece = std::countr_zero(r.movable);
    if (count >= 2) r.piece = choose(static_cast<const State&>(s), r.seat, r.roll.face, r.movable);
    if (r.piece >= 0) {
        r.move = ApplyMove(s, r.seat, r.piece);
        r.finish = FinishTurn(s, r.seat);
        if (r.finish.gameOver) return r;
    }
    r.next = ChangeTurn(s);
    return r;
}

// Plays the game on from `s`, one PlayRoll after another, until it is over or `maxRolls` rolls
// have been made (a bound that only keeps a damaged state from looping); `onRoll(record)` hears
// each roll once it is made. Returns the number of rolls made.
template <class Draw, class Choose, class OnRoll>
int PlayOut(State& s, Draw&& draw, Choose&& choose, int maxRolls, OnRoll&& onRoll) {
    int rolls = 0;
    while (rolls < maxRolls && !IsGameOver(s)) {
        const RollRecord r = PlayRoll(s, draw, choose);
        ++rolls;
        onRoll(static_cast<const RollRecord&>(r));
    }
    return rolls;
}

// ---- JSON ---------------------------------------------------------------------------------

nlohmann::json ToJson(const State& s);
// A state read back; nullopt with `why` set when the text does not describe a game that could
// have been reached (wrong sizes, indices out of range, an unfinished winner, ...).
// A game with house rules carries them under "rules"; a classic game has no "rules".
std::optional<State> FromJson(const nlohmann::json& j, std::string& why);
nlohmann::json ToJson(const Options& o);
// The house rules read back; an option left out keeps its classic rule, an unknown one is refused.
std::optional<Options> OptionsFromJson(const nlohmann::json& j, std::string& why);

// ---- Shared cells -------------------------------------------------------------------------

// Where each piece is drawn within its cell. Pieces are numbered seat * 4 + k (piece order).
struct Layout {
    std::uint16_t shrunk = 0;                    // bit n: piece n is at half size on a shared cell
    std::array<std::uint16_t, kMaxCells> listed{};  // how often a cell is listed for re-arrangement
    CellSet listedCells;                         // the cells listed at least once
    bool IsShrunk(int n) const { return (shrunk >> n) & 1; }
};

// The place of one piece of a cell: `place` -1 is the centre, 0..7 an entry of the offsets of
// shrunk pieces; `layer` -1 is the layer of a piece alone, 0..8 the layers of shrunk pieces.
struct Slot {
    std::int8_t piece = 0;
    std::int8_t place = -1;
    std::int8_t layer = -1;
    bool shrunk = false;
};

struct Arrangement {
    int count = 0;  // 0 when the cell is left as it stands (no piece, or ten and more)
    std::array<Slot, kMaxPieces> slots{};
};

// The cell each piece stands on, by piece number (-1 at home).
using PieceCells = std::array<std::int8_t, kMaxPieces>;

// The pieces standing on cell g, bit n for piece n.
inline std::uint16_t PiecesOn(const PieceCells& cells, int g) {
    std::uint16_t on = 0;
    for (int n = 0; n < kMaxPieces; ++n) on |= static_cast<std::uint16_t>((cells[n] == g) << n);
    return g < 0 ? 0 : on;
}

// Arranges the pieces standing on cell g (only those of `seat` when it is 0..3): one alone at the
// centre at full size, two to nine shrunk and fanned out in piece order.
Arrangement ArrangeCell(Layout& layout, const PieceCells& cells, int g, int seat = -1);
// The same arrangement when only who ends up shrunk matters (the simulator's timing).
// `on` holds the pieces arranged (bit n for piece n).
inline void ArrangeSizes(Layout& layout, std::uint16_t on) {
    if (on == 0) return;
    // Most cells hold one piece: it stands alone, at full size, and the pieces need not be counted.
    if ((on & (on - 1)) == 0) {
        layout.shrunk &= static_cast<std::uint16_t>(~on);
        return;
    }
    if (CountPieces(on) <= 9) layout.shrunk |= on;
}
inline void ArrangeCellSizes(Layout& layout, const PieceCells& cells, int g, int seat = -1) {
    std::uint16_t on = PiecesOn(cells, g);
    if (seat >= 0) on &= static_cast<std::uint16_t>(0xFu << (seat * kPiecesPerSeat));
    ArrangeSizes(layout, on);
}
// Brings piece n back to full size (highlighted, walking or captured); true when it was shrunk.
bool RestorePiece(Layout& layout, int n);
// Piece n is highlighted for a tap while standing on cell g: a shrunk piece is restored and its
// cell listed for re-arrangement. True when it was shrunk.
bool HighlightPiece(Layout& layout, int n, int g);
// A piece starts walking from cell g: one listing of g is dropped; the cells still listed are to
// be arranged again (ForEachListed).
void DropListing(Layout& layout, int g);
template <class Fn>
void ForEachListed(const Layout& layout, Fn&& fn) {
    for (int w = 0; w < 2; ++w)
        for (std::uint64_t b = layout.listedCells.bits[w]; b; b &= b - 1) fn(w * 64 + std::countr_zero(b));
}

}  // namespace ludo::rules
