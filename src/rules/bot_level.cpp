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

// The cells each seat's shared track passes: bit i of at[o][g] is set when path index i (0..50)
// of seat o is cell g. A piece of o at index i threatens cell g from f cells behind when bit
// i + f is set, so the faces that would bring it there are one shift of that word.
struct Track {
    std::array<std::array<std::uint64_t, kMaxCells>, kMaxSeats> at{};
};

Track TrackOf(const Board& board) {
    Track t;
    for (int o = 0; o < kMaxSeats; ++o)
        for (int i = 0; i <= kLastSharedIndex; ++i) t.at[static_cast<size_t>(o)][board.path[static_cast<size_t>(o)][static_cast<size_t>(i)]] |= std::uint64_t{1} << i;
    return t;
}

// How many of the six bits of `bits` are set, by table (the build assumes no popcount instruction).
constexpr std::array<std::uint8_t, 64> kSetBits = [] {
    std::array<std::uint8_t, 64> n{};
    for (int v = 0; v < 64; ++v) n[static_cast<size_t>(v)] = static_cast<std::uint8_t>((v & 1) + ((v >> 1) & 1) + ((v >> 2) & 1) + ((v >> 3) & 1) + ((v >> 4) & 1) + ((v >> 5) & 1));
    return n;
}();

// Bit f (1 to 12): a piece of `other` stands f cells before cell g on its shared track, as far
// as the track goes; none for a seat that has finished.
std::uint32_t FacesOnto(const State& s, int other, int g, const Track& t, bool finished) {
    const std::uint64_t at = t.at[static_cast<size_t>(other)][static_cast<size_t>(g)];
    if (at == 0 || finished) return 0;
    std::uint64_t faces = 0;
    for (int j = 0; j < kPiecesPerSeat; ++j) {
        const int i = s.index[static_cast<size_t>(other)][static_cast<size_t>(j)];
        if (i >= 0 && i <= kLastSharedIndex) faces |= (at >> i) & 0x1FFEu;
    }
    return static_cast<std::uint32_t>(faces);
}

// The worth of `seat`'s pieces, each on the shared track reduced by the chance that the other
// seats' next rolls capture it.
double SeatWorth(const State& s, int seat, const Track& t, const std::array<bool, kMaxSeats>& finished) {
    double worth = 0;
    for (int k = 0; k < kPiecesPerSeat; ++k) {
        const int i = s.index[seat][k];
        if (i == kAtHome) continue;
        double w = kOutOfHome + i + 1;
        if (i == kDestination) {
            w += kDone + kHomeColumn;
        } else if (i > kLastSharedIndex) {
            w += kHomeColumn;
        } else if (const int g = s.Cell(seat, k); !IsSafeCell(s, g)) {
            double spared = 1;
            for (int o = 0; o < s.seats; ++o) {
                const std::uint32_t faces = o == seat ? 0 : FacesOnto(s, o, g, t, finished[static_cast<size_t>(o)]);
                if (faces)
                    spared *= std::max(0.0, 1.0 - kNearFace * kSetBits[(faces >> 1) & 0x3Fu] -
                                                kFarFace * kSetBits[(faces >> 7) & 0x3Fu]);
            }
            w *= spared;
        }
        worth += w;
    }
    return worth;
}

double ValueOn(const State& s, int seat, const Track& t) {
    std::array<bool, kMaxSeats> finished{};
    for (int o = 0; o < s.seats; ++o) finished[static_cast<size_t>(o)] = HasFinished(s, o);
    double mine = SeatWorth(s, seat, t, finished), others = 0;
    int count = 0;
    for (int o = 0; o < s.seats; ++o) {
        if (o == seat) continue;
        others += SeatWorth(s, o, t, finished);
        ++count;
    }
    return mine - (count ? others / count : 0);
}

// A move of `seat` ends its turn: the seat ranked if it has finished, and the turn changed.
void EndTurn(State& s, int seat) {
    if (!FinishTurn(s, seat).gameOver) ChangeTurn(s);
}

// What a search works with: the track words, and at each depth its three states on the board.
struct Search {
    Track track;
    std::array<std::array<State, 3>, kLookAhead + 1> states;
    explicit Search(const State& s) : track(TrackOf(s.board)) {
        for (auto& depth : states) depth.fill(s);
    }
};

// The expected value for `me` of the next `depth` rolls from a state between two rolls: `me`
// takes its best move, the other seats move as the rules' bot does. The states of the rolls are
// worked on in place where nothing needs them afterwards, so a position is copied once per roll
// and once per move of `me`; the board, the same throughout, only when a choice begins.
double ValueOfRolls(const State& s, int me, int depth, Search& search) {
    const Track& t = search.track;
    if (depth == 0 || IsGameOver(s)) return ValueOn(s, me, t);
    const int seat = s.turn;
    double sum = 0;
    auto& [roll, turned, m] = search.states[static_cast<size_t>(depth)];
    for (int drawn = 1; drawn <= 6; ++drawn) {
        roll.CopyPosition(s);
        const int face = ApplySixRules(roll, seat, drawn);
        const int faces = face == 0 ? 5 : 1;  // a third six becomes a 1 to 5
        for (int n = 0; n < faces; ++n) {
            // One face: the roll's state itself; five: a copy for each.
            State* r = &roll;
            if (faces > 1) turned.CopyPosition(roll), r = &turned;
            SetFace(*r, face == 0 ? n + 1 : face);
            const std::uint8_t movable = Movable(*r, seat, r->face);
            double v;
            if (movable == 0) {
                ChangeTurn(*r);
                v = ValueOfRolls(*r, me, depth - 1, search);
            } else if (seat == me) {
                v = -1e300;
                for (int k = 0; k < kPiecesPerSeat; ++k) {
                    if (!((movable >> k) & 1)) continue;
                    m.CopyPosition(*r);
                    ApplyMove(m, seat, k);
                    EndTurn(m, seat);
                    v = std::max(v, ValueOfRolls(m, me, depth - 1, search));
                }
            } else {
                ApplyMove(*r, seat, BotChoiceAmong(*r, seat, r->face, movable));
                EndTurn(*r, seat);
                v = ValueOfRolls(*r, me, depth - 1, search);
            }
            sum += v / (6.0 * faces);
        }
    }
    return sum;
}

}  // namespace

double HardValue(const State& s, int seat) { return ValueOn(s, seat, TrackOf(s.board)); }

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
    Search search(s);
    State m = s;
    for (int k = 0; k < kPiecesPerSeat; ++k) {
        if (!((movable >> k) & 1)) continue;
        m.CopyPosition(s);
        SetFace(m, face);
        ApplyMove(m, seat, k);
        EndTurn(m, seat);
        const double v = ValueOfRolls(m, seat, kLookAhead, search);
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
