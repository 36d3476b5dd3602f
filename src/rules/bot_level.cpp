#include "rules/bot_level.hpp"

#include <algorithm>
#include <bit>

namespace ludo::rules {

namespace {

std::uint64_t Mix(std::uint64_t x) {
    // splitmix64's finaliser: every input bit reaches every output bit.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Worth of a piece, in cells of progress: leaving home is worth a good start, the home column is
// safe and the destination done.
constexpr double kOutOfHome = 18;
constexpr double kHomeColumn = 3;
constexpr double kDone = 0;
constexpr int kLastSharedIndex = 50;  // path indices 0..50 are on the shared track
// How likely a piece is to be captured by a piece of another seat 1 to 6 cells behind it, and 7 to
// 12 behind it (a six and then the rest), per face that would do it.
constexpr double kNearFace = 1.0 / 6;
constexpr double kFarFace = 1.0 / 12;
// Rolls looked at after each candidate move: the next two, whoever makes them.
constexpr int kLookAhead = 2;

// Bit f of entry g: a piece of the seat stands f cells (1 to 12) before cell g on its path.
using Reach = std::array<std::uint16_t, kMaxCells>;

void ReachOf(const State& s, int seat, Reach& reach) {
    reach.fill(0);
    if (AllAtDestination(s, seat)) return;
    for (int j = 0; j < kPiecesPerSeat; ++j) {
        const int i = s.index[seat][j];
        if (i < 0 || i > kLastSharedIndex) continue;
        for (int f = 1; f <= 12 && i + f <= kLastSharedIndex; ++f) reach[s.board.path[seat][i + f]] |= 1u << f;
    }
}

// The worth of `seat`'s pieces, each on the shared track reduced by the chance that the other
// seats' next rolls capture it.
double SeatWorth(const State& s, int seat, const std::array<Reach, kMaxSeats>& reach) {
    double worth = 0;
    for (int k = 0; k < kPiecesPerSeat; ++k) {
        const int i = s.index[seat][k];
        if (i == kAtHome) continue;
        double w = kOutOfHome + i + 1;
        if (i == kDestination) {
            w += kDone + kHomeColumn;
        } else if (i > kLastSharedIndex) {
            w += kHomeColumn;
        } else if (const int g = s.Cell(seat, k); !s.board.safe.Has(g)) {
            double spared = 1;
            for (int o = 0; o < s.seats; ++o) {
                const std::uint16_t faces = o == seat ? 0 : reach[static_cast<size_t>(o)][static_cast<size_t>(g)];
                if (faces)
                    spared *= std::max(0.0, 1.0 - kNearFace * std::popcount(faces & 0x7Eu) -
                                                kFarFace * std::popcount(faces & 0x1F80u));
            }
            w *= spared;
        }
        worth += w;
    }
    return worth;
}

// A move of `seat` ends its turn: the seat ranked if it has finished, and the turn changed.
void EndTurn(State& s, int seat) {
    if (!FinishTurn(s, seat).gameOver) ChangeTurn(s);
}

// The expected value for `me` of the next `depth` rolls from a state between two rolls: `me`
// takes its best move, the other seats move as the rules' bot does.
double ValueOfRolls(const State& s, int me, int depth) {
    if (depth == 0 || IsGameOver(s)) return HardValue(s, me);
    const int seat = s.turn;
    double sum = 0;
    for (int drawn = 1; drawn <= 6; ++drawn) {
        State roll = s;
        const int face = ApplySixRules(roll, seat, drawn);
        const int faces = face == 0 ? 5 : 1;  // a third six becomes a 1 to 5
        for (int n = 0; n < faces; ++n) {
            State r = roll;
            SetFace(r, face == 0 ? n + 1 : face);
            const std::uint8_t movable = Movable(r, seat, r.face);
            double v;
            if (movable == 0) {
                ChangeTurn(r);
                v = ValueOfRolls(r, me, depth - 1);
            } else if (seat == me) {
                v = -1e300;
                for (int k = 0; k < kPiecesPerSeat; ++k) {
                    if (!((movable >> k) & 1)) continue;
                    State m = r;
                    ApplyMove(m, seat, k);
                    EndTurn(m, seat);
                    v = std::max(v, ValueOfRolls(m, me, depth - 1));
                }
            } else {
                State m = r;
                ApplyMove(m, seat, BotChoice(r, seat, r.face));
                EndTurn(m, seat);
                v = ValueOfRolls(m, me, depth - 1);
            }
            sum += v / (6.0 * faces);
        }
    }
    return sum;
}

}  // namespace

double HardValue(const State& s, int seat) {
    std::array<Reach, kMaxSeats> reach;
    for (int o = 0; o < kMaxSeats; ++o) ReachOf(s, o, reach[static_cast<size_t>(o)]);
    double mine = SeatWorth(s, seat, reach), others = 0;
    int count = 0;
    for (int o = 0; o < s.seats; ++o) {
        if (o == seat) continue;
        others += SeatWorth(s, o, reach);
        ++count;
    }
    return mine - (count ? others / count : 0);
}

int EasyChoice(const State& s, int seat, int face, std::uint8_t movable, std::uint64_t seed) {
    const int n = std::popcount(movable);
    if (n == 0) return -1;
    std::uint64_t h = Mix(seed ^ (static_cast<std::uint64_t>(seat) << 8 | static_cast<std::uint64_t>(face)));
    for (int o = 0; o < s.seats; ++o)
        for (int k = 0; k < kPiecesPerSeat; ++k) h = Mix(h ^ static_cast<std::uint8_t>(s.index[o][k]));
    h = Mix(h ^ static_cast<std::uint64_t>(s.sixes) ^ static_cast<std::uint64_t>(s.winnerCount) << 16);
    int pick = static_cast<int>(h % static_cast<std::uint64_t>(n));
    for (int k = 0; k < kPiecesPerSeat; ++k)
        if (((movable >> k) & 1) && pick-- == 0) return k;
    return -1;
}

int HardChoice(const State& s, int seat, int face, std::uint8_t movable) {
    int best = -1;
    double bestValue = 0;
    for (int k = 0; k < kPiecesPerSeat; ++k) {
        if (!((movable >> k) & 1)) continue;
        State m = s;
        SetFace(m, face);
        ApplyMove(m, seat, k);
        EndTurn(m, seat);
        const double v = ValueOfRolls(m, seat, kLookAhead);
        if (best < 0 || v > bestValue) best = k, bestValue = v;
    }
    return best;
}

int LevelChoice(BotLevel level, const State& s, int seat, int face, std::uint8_t movable, std::uint64_t seed) {
    switch (level) {
        case BotLevel::Easy: return EasyChoice(s, seat, face, movable, seed);
        case BotLevel::Hard: return HardChoice(s, seat, face, movable);
        default: return BotChoice(s, seat, face);
    }
}

}  // namespace ludo::rules
