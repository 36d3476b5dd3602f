// The rules of the game over the state value.
#include "rules/core.hpp"

namespace ludo::rules {

State NewGame(const Board& board, int seats, const Options& rules) {
    State s;
    s.board = board;
    s.seats = static_cast<std::int8_t>(seats);
    s.rules = rules;
    for (auto& seat : s.index) seat.fill(kAtHome);
    for (auto& seat : s.cell) seat.fill(-1);
    if (rules.quick != 0)
        for (int seat = 0; seat < seats; ++seat) s.Place(seat, 0, 0);
    return s;
}

bool AllAtHome(const State& s, int seat) {
    // Every piece on the board stands on some cell.
    return s.occupied[seat].bits[0] == 0 && s.occupied[seat].bits[1] == 0;
}

int CellNoGameShares(const State& s) {
    for (int a = 0; a < s.seats; ++a)
        for (int b = a + 1; b < s.seats; ++b)
            for (int i = 0; i < kPiecesPerSeat; ++i)
                for (int j = 0; j < kPiecesPerSeat; ++j) {
                    const int g = s.cell[a][i];
                    if (g < 0 || g != s.cell[b][j] || IsSafeCell(s, g)) continue;
                    const int ia = s.index[a][i], ib = s.index[b][j];
                    if (ia == 0 || ib == 0 || ia == kDestination || ib == kDestination) continue;
                    return g;
                }
    return -1;
}

bool AllAtDestination(const State& s, int seat) {
    for (int i : s.index[seat])
        if (i != kDestination) return false;
    return true;
}

bool HasFinished(const State& s, int seat) {
    if (s.rules.quick == 0 || s.rules.quick >= kPiecesPerSeat) return AllAtDestination(s, seat);
    int home = 0;
    for (int i : s.index[seat]) home += i == kDestination;
    return home >= s.rules.quick;
}

int Walked(const State& s, int seat) {
    int steps = 0;
    for (int i : s.index[seat]) steps += i + 1;
    return steps;
}

int ApplySixRules(State& s, int seat, int drawn) {
    int face = drawn;
    if (AllAtHome(s, seat)) {
        // A seat with nothing on the board always gets out: on a six, or on the one it drew when
        // a one lets a piece out too.
        if (s.rules.leaveOnOne && drawn == 1) {
            s.rollAgain = false;
            return 1;
        }
        face = 6;
    } else if (drawn != 6) {
        s.rollAgain = false;
        return face;
    }
    // Only up to three does the count matter; it stops at the most the state holds.
    if (s.sixes < kMostSixes) ++s.sixes;
    if (s.sixes < 3) {
        s.rollAgain = true;
        return face;
    }
    // The third six in a row is no six; the flag stays as the turn change left it. Where it loses
    // the turn it stays a six that nothing may move with.
    if (s.rules.threeSixesLoseTurn) {
        s.rollAgain = false;
        return 6;
    }
    return 0;
}

void SetFace(State& s, int face) { s.face = static_cast<std::int8_t>(face); }

void ApplyRoll(State& s, int seat, const RollResult& roll) {
    ApplySixRules(s, seat, roll.drawn);
    SetFace(s, roll.face);
}

std::uint8_t Movable(const State& s, int seat, int face) {
    if (LosesTurn(s, face)) return 0;
    std::uint8_t m = 0;
    for (int k = 0; k < kPiecesPerSeat; ++k)
        if (IsMovable(s.rules, s.index[seat][k], face)) m |= static_cast<std::uint8_t>(1u << k);
    return m;
}

namespace {

// The cell piece k would stop on; a piece at home counts from index -1, as the bot's tests do.
int TargetCell(const State& s, int seat, int k, int face) {
    const int i = s.index[seat][k];
    return s.board.path[seat][i == kAtHome ? face - 1 : StopIndex(s.rules, i, face)];
}

// Whether a piece of a seat other than `seat` stands on cell g.
bool OtherSeatOn(const State& s, int seat, int g) {
    for (int o = 0; o < s.seats; ++o)
        if (o != seat && s.occupied[o].Has(g)) return true;
    return false;
}

}  // namespace

bool WouldCapture(const State& s, int seat, int k, int face) {
    const int target = TargetCell(s, seat, k, face);
    return !IsSafeCell(s, target) && OtherSeatOn(s, seat, target);
}

bool WouldLeaveHome(const State& s, int seat, int k, int face) {
    return s.index[seat][k] == kAtHome && IsMovable(s.rules, kAtHome, face);
}

bool WouldReachSafeCell(const State& s, int seat, int k, int face) { return IsSafeCell(s, TargetCell(s, seat, k, face)); }

int FurthestPiece(const State& s, int seat, std::uint8_t candidates) {
    int best = -1;
    for (int k = 0; k < kPiecesPerSeat; ++k)
        if ((candidates >> k) & 1)
            if (best < 0 || s.index[seat][k] > s.index[seat][best]) best = k;
    return best;
}

int BotChoice(const State& s, int seat, int face) { return BotChoiceAmong(s, seat, face, Movable(s, seat, face)); }

int BotChoiceAmong(const State& s, int seat, int face, std::uint8_t movable) {
    if (movable == 0) return -1;
    if ((movable & (movable - 1)) == 0) return std::countr_zero(movable);
    // The first piece in order that passes any test moves; the tests do not rank pieces. A piece
    // that would capture cannot land on a safe cell, so the three tests together are: it leaves
    // home, or another seat's piece or a safe cell is where it lands.
    CellSet stops = s.rules.safeCells ? s.board.safe : CellSet{};
    for (int o = 0; o < s.seats; ++o)
        if (o != seat) stops.bits[0] |= s.occupied[o].bits[0], stops.bits[1] |= s.occupied[o].bits[1];
    for (int k = 0; k < kPiecesPerSeat; ++k) {
        if (!((movable >> k) & 1)) continue;
        if (WouldLeaveHome(s, seat, k, face) || stops.Has(TargetCell(s, seat, k, face))) return k;
    }
    return FurthestPiece(s, seat, movable);
}

MoveResult ApplyMove(State& s, int seat, int k) {
    MoveResult r;
    r.seat = seat, r.piece = k;
    r.from = s.index[seat][k];
    r.fromCell = s.Cell(seat, k);
    if (r.from == kAtHome) {
        // A six (or a one, where it lets a piece out) brings the piece onto its start cell and no further; nothing is captured there.
        r.leftHome = true;
        r.to = 0;
        s.Place(seat, k, 0);
        r.toCell = s.Cell(seat, k);
        r.safeCell = IsSafeCell(s, r.toCell);
        return r;
    }
    r.to = StopIndex(s.rules, r.from, s.face);
    s.Place(seat, k, r.to);
    r.toCell = s.Cell(seat, k);
    if (r.to == kDestination) {
        r.reachedDestination = true;
        s.rollAgain = true;
    }
    r.safeCell = IsSafeCell(s, r.toCell);
    if (r.safeCell) return r;
    for (int o = 0; o < s.seats; ++o) {
        if (o == seat || !s.occupied[o].Has(r.toCell)) continue;
        for (int j = 0; j < kPiecesPerSeat; ++j) {
            // A piece on its destination has left play, even where a board's paths cross there.
            if (s.cell[o][j] != r.toCell || s.index[o][j] == kDestination) continue;
            r.captured[r.capturedCount++] = {static_cast<std::int8_t>(o), static_cast<std::int8_t>(j), s.index[o][j]};
            s.Place(o, j, kAtHome);
        }
    }
    if (r.capturedCount > 0 && s.rules.captureRollsAgain) s.rollAgain = true;  // a capture earns another roll
    return r;
}

bool IsGameOver(const State& s) { return s.winnerCount == s.seats - 1; }

FinishResult FinishTurn(State& s, int seat) {
    FinishResult r;
    if (HasFinished(s, seat) && !s.IsWinner(seat)) {
        r.rankedSeat = seat;
        r.rank = s.winnerCount;
        s.winners[s.winnerCount++] = static_cast<std::int8_t>(seat);
        // The first seat home ends a quick game: the others follow by how far they have walked,
        // all but the last, which is left over as in a whole game.
        while (s.rules.quick != 0 && s.winnerCount < s.seats - 1) {
            int best = -1;
            for (int o = 0; o < s.seats; ++o)
                if (!s.IsWinner(o) && (best < 0 || Walked(s, o) > Walked(s, best))) best = o;
            s.winners[s.winnerCount++] = static_cast<std::int8_t>(best);
        }
    }
    r.gameOver = IsGameOver(s);
    return r;
}

int NextSeat(const State& s, int t) { return t + 1 == s.seats ? 0 : t + 1; }

int NextUnfinishedSeat(const State& s, int t) {
    int next = NextSeat(s, t);
    // A game running has an unfinished seat; the bound only keeps a finished game from looping.
    for (int tried = 1; tried < s.seats && HasFinished(s, next); ++tried) next = NextSeat(s, next);
    return next;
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
        s.turn = static_cast<std::int8_t>(NextUnfinishedSeat(s, s.turn));
    }
    return s.turn;
}

// ---- Shared cells -------------------------------------------------------------------------

Arrangement ArrangeCell(Layout& layout, const PieceCells& cells, int g, int seat) {
    Arrangement a;
    std::uint16_t on = PiecesOn(cells, g);
    if (seat >= 0) on &= static_cast<std::uint16_t>(0xFu << (seat * kPiecesPerSeat));
    const int n = CountPieces(on);
    if (n == 0 || n > 9) return a;  // ten and more (only on a safe cell) stay as they stand
    a.count = n;
    if (n == 1) {
        a.slots[0] = {static_cast<std::int8_t>(std::countr_zero(on)), -1, -1, false};
        layout.shrunk &= static_cast<std::uint16_t>(~on);
        return a;
    }
    layout.shrunk |= on;
    for (int i = 0; i < n; ++i, on &= static_cast<std::uint16_t>(on - 1)) {
        Slot slot{static_cast<std::int8_t>(std::countr_zero(on)), static_cast<std::int8_t>(i),
                  static_cast<std::int8_t>(i), true};
        if (n == 2 && i == 1) slot.place = slot.layer = 2;  // two pieces: lower left and upper right
        // With an odd count from five up, the last piece takes the centre, still at half size.
        if ((n == 5 || n == 7 || n == 9) && i == n - 1) slot.place = -1;
        a.slots[i] = slot;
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
