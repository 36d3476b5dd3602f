// The batch of games in vector lanes: the rules of core.cpp, one game per lane. Included by
// batch.cpp once per instruction set, inside a namespace that defines
//   W                      the lanes (games played at once),
//   V, U                   W signed / unsigned 32-bit integers (GCC vectors),
//   Gather(table, at)      table[at[i]] in every lane,
//   Bits(mask)             bit i set where lane i of a mask is set,
// and compiled with that instruction set's target. A mask is a V of -1 (set) and 0 per lane.
//
// Nothing here decides a rule of its own: each step names the core function it mirrors, and the
// differential test in tests/rules/batch_test.cpp plays every form against the core's game loop.

#define LUDO_LANES_INLINE static inline __attribute__((always_inline))

LUDO_LANES_INLINE V Splat(int x) { return V{} + x; }
LUDO_LANES_INLINE V Sel(V mask, V a, V b) { return (a & mask) | (b & ~mask); }
LUDO_LANES_INLINE U Sel(V mask, U a, U b) { return (a & (U)mask) | (b & ~(U)mask); }
LUDO_LANES_INLINE U Rotl(U x, int r) { return (x << r) | (x >> (32 - r)); }

struct Lanes {
    V index[kMaxPieces];  // State::index: the path index of piece n = seat * 4 + k; -1 at home
    V cell[kMaxPieces];   // State::cell: its cell; -1 at home
    U rng[4];             // each lane's generator
    V turn, sixes, rollAgain;        // State::turn, sixes, rollAgain (a mask)
    V winnerCount, winnerBits;       // State::winnerCount; bit s: seat s has finished (State::IsWinner)
    V winnerList;                    // State::winners, two bits a seat in finishing order
    V rolls;
    V live;  // the lane is playing a game
};

// engine::SeededRandom::Next (xoshiro128++), advanced only in the lanes of `active`.
LUDO_LANES_INLINE U Next(Lanes& L, V active) {
    U s0 = L.rng[0], s1 = L.rng[1], s2 = L.rng[2], s3 = L.rng[3];
    const U result = Rotl(s0 + s3, 7) + s0;
    const U t = s1 << 9;
    s2 ^= s0;
    s3 ^= s1;
    s1 ^= s2;
    s0 ^= s3;
    s2 ^= t;
    s3 = Rotl(s3, 11);
    L.rng[0] = Sel(active, s0, L.rng[0]);
    L.rng[1] = Sel(active, s1, L.rng[1]);
    L.rng[2] = Sel(active, s2, L.rng[2]);
    L.rng[3] = Sel(active, s3, L.rng[3]);
    return result;
}

// The high word of x * range for a range below 2^16, from two products that fit 32 bits.
LUDO_LANES_INLINE U MulHigh(U x, unsigned range) {
    return ((x >> 16) * range + (((x & 0xFFFFu) * range) >> 16)) >> 16;
}

// engine::SeededRandom::Uniform(1, range) in the lanes of `active`: Lemire's multiply, drawing
// again where the low word is under `threshold` ((2^32 - range) % range).
LUDO_LANES_INLINE V Draw(Lanes& L, V active, unsigned range, unsigned threshold) {
    const U r = Next(L, active);
    U low = r * range, high = MulHigh(r, range);
    V again = active & (V)(low < threshold);
    while (Bits(again)) {
        const U r2 = Next(L, again);
        low = Sel(again, r2 * range, low);
        high = Sel(again, MulHigh(r2, range), high);
        again = again & (V)(low < threshold);
    }
    return (V)high + 1;
}

// What one roll did in every lane, for the trace and the ends of games.
struct StepOut {
    V live, seat, drawn, face, movable, piece, from, to, captured, over, roll;
};

// One roll in every live lane: rules::PlayRoll's order (Roll, Movable, BotChoiceAmong, ApplyMove,
// FinishTurn, ChangeTurn) as CoreSimulation::PlayGame plays it.
LUDO_LANES_INLINE StepOut Step(Lanes& L, const Tables& T, const int seats) {
    StepOut o;
    const V live = L.live;
    const V seat = L.turn;
    o.live = live, o.seat = seat, o.roll = L.rolls;
    V seatIs[kMaxSeats];
    for (int s = 0; s < kMaxSeats; ++s) seatIs[s] = seat == Splat(s);
    // The pieces of the seat to play: State::index[seat].
    V mine[kPiecesPerSeat];
    for (int k = 0; k < kPiecesPerSeat; ++k) {
        mine[k] = L.index[k];
        for (int s = 1; s < seats; ++s) mine[k] = Sel(seatIs[s], L.index[s * kPiecesPerSeat + k], mine[k]);
    }

    // ---- Roll: draw(1, 6), then ApplySixRules.
    const V drawn = Draw(L, live, 6, 4);
    // AllAtHome: no piece of the seat stands on a cell.
    const V allHome = (mine[0] == -1) & (mine[1] == -1) & (mine[2] == -1) & (mine[3] == -1);
    V face = Sel(allHome, Splat(6), drawn);
    const V sixRule = allHome | (drawn == 6);
    L.rollAgain = Sel(live & ~sixRule, Splat(0), L.rollAgain);  // no six: no roll again
    const V counted = live & sixRule;
    L.sixes = Sel(counted & (L.sixes < kMostSixes), L.sixes + 1, L.sixes);
    const V underThree = counted & (L.sixes < 3);
    L.rollAgain = Sel(underThree, Splat(-1), L.rollAgain);
    // The third six in a row: Roll draws 1..5 instead; the flag stays as it was.
    const V third = counted & ~underThree;
    if (Bits(third)) face = Sel(third, Draw(L, third, 5, 1), face);
    o.drawn = drawn, o.face = face;

    // ---- Movable (IsMovable per piece).
    V movable[kPiecesPerSeat];
    V movableBits = Splat(0);
    for (int k = 0; k < kPiecesPerSeat; ++k) {
        movable[k] = live & Sel(mine[k] == -1, face == 6, mine[k] + face <= kDestination);
        movableBits |= movable[k] & (1 << k);
    }
    o.movable = movableBits;

    // ---- BotChoiceAmong: the first movable piece that leaves home, or whose TargetCell is safe
    // or holds another seat's piece (OtherSeatOn); else FurthestPiece.
    const V base = seat * 64;
    V target[kPiecesPerSeat], targetSafe[kPiecesPerSeat];
    V choice = Splat(-1);
    for (int k = kPiecesPerSeat - 1; k >= 0; --k) {
        const V entry = Gather(T.path, base + Sel(movable[k], mine[k] + face, Splat(0)));
        target[k] = entry & 0xFF;
        targetSafe[k] = (entry & 0x100) != 0;
        V other = Splat(0);
        for (int n = 0; n < seats * kPiecesPerSeat; ++n) other |= ~seatIs[n / kPiecesPerSeat] & (L.cell[n] == target[k]);
        const V passes = movable[k] & (((face == 6) & (mine[k] == -1)) | targetSafe[k] | other);
        choice = Sel(passes, Splat(k), choice);
    }
    V furthest = Splat(-1), furthestIndex = Splat(-2);  // every index is above -2
    for (int k = 0; k < kPiecesPerSeat; ++k) {
        const V take = movable[k] & (mine[k] > furthestIndex);
        furthest = Sel(take, Splat(k), furthest);
        furthestIndex = Sel(take, mine[k], furthestIndex);
    }
    choice = Sel(choice < 0, furthest, choice);  // -1 where nothing may move
    const V moves = choice >= 0;
    o.piece = choice;

    // ---- ApplyMove.
    V chosen[kPiecesPerSeat];
    V from = Splat(0), toTarget = Splat(0), toTargetSafe = Splat(0), startCell = Splat(0), startSafe = Splat(0);
    for (int k = 0; k < kPiecesPerSeat; ++k) {
        chosen[k] = moves & (choice == k);
        from = Sel(chosen[k], mine[k], from);
        toTarget = Sel(chosen[k], target[k], toTarget);
        toTargetSafe = Sel(chosen[k], targetSafe[k], toTargetSafe);
    }
    for (int s = 0; s < seats; ++s) {
        startCell = Sel(seatIs[s], Splat(T.start[s]), startCell);
        startSafe = Sel(seatIs[s], Splat(T.startSafe[s] ? -1 : 0), startSafe);
    }
    // Leaving home brings the piece to its start cell (index 0) and captures nothing.
    const V leftHome = moves & (from == -1);
    const V walked = moves & ~leftHome;
    const V to = Sel(leftHome, Splat(0), from + face);
    const V toCell = Sel(leftHome, startCell, toTarget);
    const V toSafe = Sel(leftHome, startSafe, toTargetSafe);
    o.from = from, o.to = to;
    // State::Place of the mover.
    for (int n = 0; n < seats * kPiecesPerSeat; ++n) {
        const V placed = seatIs[n / kPiecesPerSeat] & chosen[n % kPiecesPerSeat];
        L.index[n] = Sel(placed, to, L.index[n]);
        L.cell[n] = Sel(placed, toCell, L.cell[n]);
    }
    L.rollAgain = Sel(walked & (to == kDestination), Splat(-1), L.rollAgain);  // the destination earns a roll
    // Captures: every other seat's piece on a cell that is not safe, except those on their destination.
    const V capturing = walked & ~toSafe;
    V captured = Splat(0);
    for (int n = 0; n < seats * kPiecesPerSeat; ++n) {
        const V hit = capturing & ~seatIs[n / kPiecesPerSeat] & (L.cell[n] == toCell) & (L.index[n] != kDestination);
        L.index[n] = Sel(hit, Splat(-1), L.index[n]);
        L.cell[n] = Sel(hit, Splat(-1), L.cell[n]);
        captured |= hit & (1 << n);
    }
    L.rollAgain = Sel(captured != 0, Splat(-1), L.rollAgain);  // a capture earns a roll
    o.captured = captured;

    // ---- FinishTurn: the mover's seat is ranked when all four are on the destination.
    V done = moves;
    for (int k = 0; k < kPiecesPerSeat; ++k) done &= Sel(chosen[k], to, mine[k]) == kDestination;
    const V seatBit = Splat(1) << seat;
    const V ranked = done & ((L.winnerBits & seatBit) == 0);
    L.winnerList = Sel(ranked, L.winnerList | (seat << (L.winnerCount * 2)), L.winnerList);
    L.winnerBits = Sel(ranked, L.winnerBits | seatBit, L.winnerBits);
    L.winnerCount = Sel(ranked, L.winnerCount + 1, L.winnerCount);
    const V over = moves & (L.winnerCount == seats - 1);  // IsGameOver
    o.over = over;

    // ---- ChangeTurn. A seat has finished exactly when it is ranked (FinishTurn ranks a seat in the
    // roll that brings its last piece home), so NextUnfinishedSeat asks the winner bits.
    const V change = live & ~over;
    const V keep = change & L.rollAgain & ((L.winnerBits & seatBit) == 0);
    const V pass = change & ~keep;
    L.rollAgain = Sel(change, Splat(0), L.rollAgain);
    L.sixes = Sel(pass, Splat(0), L.sixes);
    V next;
    if (seats == 2) {
        next = 1 - seat;
    } else {
        // NextSeat, then on past finished seats (NextUnfinishedSeat).
        next = Sel(seat + 1 == seats, Splat(0), seat + 1);
        for (int tried = 1; tried < seats; ++tried) {
            const V finished = (L.winnerBits & (Splat(1) << next)) != 0;
            next = Sel(finished, Sel(next + 1 == seats, Splat(0), next + 1), next);
        }
    }
    L.turn = Sel(pass, next, L.turn);
    L.rolls = Sel(live, L.rolls + 1, L.rolls);
    return o;
}

LUDO_LANES_INLINE void PlaySeats(const Tables& T, const int seats, long long first, long long last, Sink& sink,
                                 bool tracing, int maxRolls) {
    Lanes L{};
    long long game[W];
    long long nextGame = first;
    // A lane takes the next game number: NewGame, and the game's own generator.
    auto start = [&](int lane) {
        if (nextGame >= last) {
            L.live[lane] = 0;
            return;
        }
        game[lane] = nextGame++;
        for (int n = 0; n < kMaxPieces; ++n) L.index[n][lane] = -1, L.cell[n][lane] = -1;
        const GeneratorState g = sink.Seed(game[lane]);
        for (int w = 0; w < 4; ++w) L.rng[w][lane] = g[static_cast<size_t>(w)];
        L.turn[lane] = 0, L.sixes[lane] = 0, L.rollAgain[lane] = 0;
        L.winnerCount[lane] = 0, L.winnerBits[lane] = 0, L.winnerList[lane] = 0, L.rolls[lane] = 0;
        L.live[lane] = -1;
    };
    for (int lane = 0; lane < W; ++lane) start(lane);
    while (Bits(L.live)) {
        const StepOut o = Step(L, T, seats);
        if (tracing) {
            for (unsigned b = Bits(o.live); b; b &= b - 1) {
                const int lane = __builtin_ctz(b);
                RollLine line;
                line.game = game[lane];
                line.roll = o.roll[lane], line.seat = o.seat[lane], line.drawn = o.drawn[lane], line.face = o.face[lane];
                line.movable = static_cast<std::uint8_t>(o.movable[lane]);
                line.piece = o.piece[lane];
                if (line.piece >= 0) line.from = o.from[lane], line.to = o.to[lane];
                line.captured = static_cast<std::uint16_t>(o.captured[lane]);
                line.winnerCount = L.winnerCount[lane];
                for (int w = 0; w < line.winnerCount; ++w)
                    line.winners[static_cast<size_t>(w)] = static_cast<std::int8_t>((L.winnerList[lane] >> (2 * w)) & 3);
                line.next = o.over[lane] ? -1 : L.turn[lane];
                sink.Roll(line);
            }
        }
        for (unsigned b = Bits(o.over | (L.live & (L.rolls >= maxRolls))); b; b &= b - 1) {
            const int lane = __builtin_ctz(b);
            GameEnd end;
            end.game = game[lane];
            end.finished = o.over[lane] != 0;
            end.rolls = L.rolls[lane];
            end.winnerCount = L.winnerCount[lane];
            for (int w = 0; w < end.winnerCount; ++w)
                end.winners[static_cast<size_t>(w)] = static_cast<std::int8_t>((L.winnerList[lane] >> (2 * w)) & 3);
            for (int s = 0; s < seats; ++s)
                if (!((L.winnerBits[lane] >> s) & 1)) end.lastSeat = s;
            sink.End(end);
            start(lane);
        }
    }
}

// The seat counts as constants, so that the loops over pieces unroll to the pieces in play.
void Play(const Tables& T, int seats, long long first, long long last, Sink& sink, bool tracing, int maxRolls) {
    switch (seats) {
        case 2: PlaySeats(T, 2, first, last, sink, tracing, maxRolls); break;
        case 3: PlaySeats(T, 3, first, last, sink, tracing, maxRolls); break;
        default: PlaySeats(T, 4, first, last, sink, tracing, maxRolls); break;
    }
}

#undef LUDO_LANES_INLINE
