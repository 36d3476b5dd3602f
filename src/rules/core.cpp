// The rules of the game over the state value.
#include "rules/core.hpp"

namespace ludo::rules {

State NewGame(const Board& board, int seats) {
    State s;
    s.board = board;
    s.seats = static_cast<std::int8_t>(seats);
    for (auto& seat : s.index) seat.fill(kAtHome);
    return s;
}

bool AllAtHome(const State& s, int seat) {
    for (int i : s.index[seat])
        if (i != kAtHome) return false;
    return true;
}

bool AllAtDestination(const State& s, int seat) {
    for (int i : s.index[seat])
        if (i != kDestination) return false;
    return true;
}

int ApplySixRules(State& s, int seat, int drawn) {
    int face = drawn;
    if (AllAtHome(s, seat)) {
        face = 6;  // a seat with nothing on the board always gets out
    } else if (drawn != 6) {
        s.rollAgain = false;
        return face;
    }
    ++s.sixes;
    if (s.sixes < 3) {
        s.rollAgain = true;
        return face;
    }
    // The third six in a row is no six; the flag stays as the turn change left it.
    return 0;
}

void SetFace(State& s, int face) { s.face = static_cast<std::int8_t>(face); }

std::uint8_t Movable(const State& s, int seat, int face) {
    std::uint8_t m = 0;
    for (int k = 0; k < kPiecesPerSeat; ++k)
        if (IsMovable(s.index[seat][k], face)) m |= static_cast<std::uint8_t>(1u << k);
    return m;
}

namespace {

// The cells where pieces of seats other than `seat` stand.
CellSet OtherSeatsCells(const State& s, int seat) {
    CellSet cells;
    for (int o = 0; o < s.seats; ++o) {
        if (o == seat) continue;
        for (int k = 0; k < kPiecesPerSeat; ++k)
            if (s.index[o][k] >= 0) cells.Add(s.Cell(o, k));
    }
    return cells;
}

// The cell piece k would stop on; a piece at home counts from index -1, as the bot's tests do.
int TargetCell(const State& s, int seat, int k, int face) { return s.board.path[seat][s.index[seat][k] + face]; }

bool WouldCaptureOn(const State& s, const CellSet& others, int seat, int k, int face) {
    const int target = TargetCell(s, seat, k, face);
    return !s.board.safe.Has(target) && others.Has(target);
}

}  // namespace

bool WouldCapture(const State& s, int seat, int k, int face) {
    return WouldCaptureOn(s, OtherSeatsCells(s, seat), seat, k, face);
}

bool WouldLeaveHome(const State& s, int seat, int k, int face) { return face == 6 && s.index[seat][k] == kAtHome; }

bool WouldReachSafeCell(const State& s, int seat, int k, int face) {
    return s.board.safe.Has(TargetCell(s, seat, k, face));
}

int FurthestPiece(const State& s, int seat, std::uint8_t candidates) {
    int best = -1;
    for (int k = 0; k < kPiecesPerSeat; ++k)
        if ((candidates >> k) & 1)
            if (best < 0 || s.index[seat][k] > s.index[seat][best]) best = k;
    return best;
}

int BotChoice(const State& s, int seat, int face) {
    const std::uint8_t movable = Movable(s, seat, face);
    if (movable == 0) return -1;
    if (std::popcount(movable) == 1) return std::countr_zero(movable);
    // The first piece in order that passes any test moves; the tests do not rank pieces.
    const CellSet others = OtherSeatsCells(s, seat);
    for (int k = 0; k < kPiecesPerSeat; ++k) {
        if (!((movable >> k) & 1)) continue;
        if (WouldCaptureOn(s, others, seat, k, face) || WouldLeaveHome(s, seat, k, face) ||
            WouldReachSafeCell(s, seat, k, face))
            return k;
    }
    return FurthestPiece(s, seat, movable);
}

MoveResult ApplyMove(State& s, int seat, int k) {
    MoveResult r;
    r.seat = seat, r.piece = k;
    r.from = s.index[seat][k];
    r.fromCell = s.Cell(seat, k);
    if (r.from == kAtHome) {
        // A six brings the piece onto its start cell and no further; nothing is captured there.
        r.leftHome = true;
        r.to = 0;
        s.index[seat][k] = 0;
        r.toCell = s.Cell(seat, k);
        r.safeCell = s.board.safe.Has(r.toCell);
        return r;
    }
    r.to = r.from + s.face;
    s.index[seat][k] = static_cast<std::int8_t>(r.to);
    r.toCell = s.Cell(seat, k);
    if (r.to == kDestination) {
        r.reachedDestination = true;
        s.rollAgain = true;
    }
    r.safeCell = s.board.safe.Has(r.toCell);
    if (r.safeCell) return r;
    for (int o = 0; o < s.seats; ++o) {
        if (o == seat) continue;
        for (int j = 0; j < kPiecesPerSeat; ++j) {
            if (s.index[o][j] < 0 || s.Cell(o, j) != r.toCell) continue;
            r.captured[r.capturedCount++] = {static_cast<std::int8_t>(o), static_cast<std::int8_t>(j), s.index[o][j]};
            s.index[o][j] = kAtHome;
        }
    }
    if (r.capturedCount > 0) s.rollAgain = true;  // a capture earns another roll
    return r;
}

bool IsGameOver(const State& s) { return s.winnerCount == s.seats - 1; }

FinishResult FinishTurn(State& s, int seat) {
    FinishResult r;
    if (AllAtDestination(s, seat) && !s.IsWinner(seat)) {
        r.rankedSeat = seat;
        r.rank = s.winnerCount;
        s.winners[s.winnerCount++] = static_cast<std::int8_t>(seat);
    }
    r.gameOver = IsGameOver(s);
    return r;
}

int ChangeTurn(State& s) {
    if (s.rollAgain && !s.IsWinner(s.turn)) {
        s.rollAgain = false;  // the same seat rolls again; its sixes still count
        return s.turn;
    }
    s.rollAgain = false;
    s.sixes = 0;
    if (s.seats == 2) {
        s.turn = s.turn == 0 ? 1 : 0;
    } else {
        int next = s.turn;
        do next = next + 1 == s.seats ? 0 : next + 1;
        while (AllAtDestination(s, next));
        s.turn = static_cast<std::int8_t>(next);
    }
    return s.turn;
}

// ---- Shared cells -------------------------------------------------------------------------

PieceCells CellsOf(const State& s) {
    PieceCells cells;
    cells.fill(-1);
    for (int seat = 0; seat < s.seats; ++seat)
        for (int k = 0; k < kPiecesPerSeat; ++k) cells[seat * 4 + k] = static_cast<std::int8_t>(s.Cell(seat, k));
    return cells;
}

Arrangement ArrangeCell(Layout& layout, const PieceCells& cells, int g, int seat) {
    Arrangement a;
    std::array<std::int8_t, kMaxPieces> on{};
    int n = 0;
    for (int p = 0; p < kMaxPieces; ++p)
        if (cells[p] == g && g >= 0 && (seat < 0 || p / 4 == seat)) on[n++] = static_cast<std::int8_t>(p);
    if (n == 0 || n > 9) return a;  // ten and more (only on a safe cell) stay as they stand
    a.count = n;
    if (n == 1) {
        a.slots[0] = {on[0], -1, -1, false};
        layout.shrunk &= static_cast<std::uint16_t>(~(1u << on[0]));
        return a;
    }
    for (int i = 0; i < n; ++i) {
        Slot slot{on[i], static_cast<std::int8_t>(i), static_cast<std::int8_t>(i), true};
        if (n == 2 && i == 1) slot.place = slot.layer = 2;  // two pieces: lower left and upper right
        // With an odd count from five up, the last piece takes the centre, still at half size.
        if ((n == 5 || n == 7 || n == 9) && i == n - 1) slot.place = -1;
        a.slots[i] = slot;
        layout.shrunk |= static_cast<std::uint16_t>(1u << on[i]);
    }
    return a;
}

bool RestorePiece(Layout& layout, int n) {
    const bool was = layout.IsShrunk(n);
    layout.shrunk &= static_cast<std::uint16_t>(~(1u << n));
    return was;
}

bool HighlightPiece(Layout& layout, int n, int g) {
    if (!RestorePiece(layout, n)) return false;
    if (g >= 0 && g < kMaxCells && layout.listed[g]++ == 0) layout.listedCells.Add(g);
    return true;
}

void DropListing(Layout& layout, int g) {
    if (g < 0 || g >= kMaxCells || layout.listed[g] == 0) return;
    if (--layout.listed[g] == 0) layout.listedCells.Remove(g);
}

}  // namespace ludo::rules
