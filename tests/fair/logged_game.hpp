#pragma once
// A whole online game dealt the way the server deals it, people's seats with their own secrets and
// chains, bots for the rest, written down as the room log the server exports.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "fair/check.hpp"
#include "fair/room_log.hpp"
#include "fair/scheme.hpp"
#include "rules/shipped_board.hpp"

namespace ludo::test {

// Byte i of a 32-byte value is first + i.
inline fair::Bytes32 Pattern(int first) {
    fair::Bytes32 b{};
    for (int i = 0; i < 32; ++i) b[i] = static_cast<std::uint8_t>(first + i);
    return b;
}

struct LoggedGameOptions {
    int seats = 4;
    std::vector<int> people{0, 2};  // the seats with a person; the others are bots
    int withholds = -1;             // a person's seat that commits but never reveals
    int noChain = -1;               // a person's seat whose client does not commit at all
    int timedOutRoll = 5;           // a person's roll number (of all rolls) the timer makes instead
    int seed = 0;                   // the server's seed is Pattern(seed)
    rules::Options rules;           // the room's house rules
};

struct LoggedGame {
    fair::RoomLog log;
    rules::State end;
    int rolls = 0;
};

inline LoggedGame PlayLoggedGame(const LoggedGameOptions& o = {}) {
    LoggedGame g;
    g.log.room = "K7WQ3M";
    g.log.seats = o.seats;
    g.log.rules = o.rules;
    std::int64_t v = 0;
    auto add = [&](fair::LogEvent e, const char* type) {
        e.v = ++v;
        e.type = type;
        g.log.events.push_back(e);
    };
    fair::Dealer dealer(g.log.room, o.seats, Pattern(o.seed));
    fair::LogEvent e;
    e.kind = fair::EventKind::SeedCommit, e.commitment = dealer.SeedCommitmentOf();
    add(e, "seed_committed");
    std::vector<fair::SeatDice> dice;
    for (int s = 0; s < o.seats; ++s) dice.emplace_back(Pattern(0x40 + 0x20 * s), Pattern(0xC0 + 8 * s), 400);
    for (int s : o.people) {
        if (s == o.noChain) continue;
        e = {};
        e.kind = fair::EventKind::Commit, e.seat = s, e.commitment = dice[s].Commitment(g.log.room, s);
        e.chainEnd = dice[s].ChainEnd();
        EXPECT_EQ(dealer.Commit(s, e.commitment, e.chainEnd), "");
        add(e, "dice_committed");
    }
    for (int s : o.people) {
        if (s == o.withholds || s == o.noChain) continue;
        e = {};
        e.kind = fair::EventKind::Reveal, e.seat = s, e.secret = dice[s].Secret();
        EXPECT_EQ(dealer.RevealSecret(s, e.secret), "");
        add(e, "dice_revealed");
    }
    dealer.CloseKey();
    e = {};
    e.kind = fair::EventKind::Key, e.seats = dealer.KeySeats(), e.key = dealer.Key();
    add(e, "dice_key");
    const std::optional<rules::Board> board = ShippedBoard(o.seats);
    EXPECT_TRUE(board);
    rules::State s = rules::NewGame(*board, o.seats, o.rules);
    auto person = [&](int seat) { return std::find(o.people.begin(), o.people.end(), seat) != o.people.end(); };
    for (;;) {
        const int seat = s.turn;
        const bool timer = person(seat) && g.rolls == o.timedOutRoll;
        const fair::RollBy by = !person(seat) ? fair::RollBy::Bot : timer ? fair::RollBy::Timer : fair::RollBy::Seat;
        std::optional<fair::Bytes32> link;
        if (by == fair::RollBy::Seat && seat != o.noChain) link = dice[seat].NextLink();
        const fair::Dealer::Dealt dealt = dealer.Roll(s, by, link ? &*link : nullptr);
        EXPECT_EQ(dealt.why, "");
        if (!dealt.why.empty()) break;
        e = {};
        e.kind = fair::EventKind::Roll, e.n = dealt.n, e.seat = seat, e.by = by, e.hasLink = link.has_value();
        if (link) e.link = *link;
        e.drawn = dealt.roll.drawn, e.face = dealt.roll.face;
        add(e, "rolled");
        ++g.rolls;
        // Another kind of event between the dice, as the server's log has them.
        if (g.rolls == 3) add(fair::LogEvent{}, "emote");
        const int piece = rules::BotChoice(s, seat, dealt.roll.face);
        bool over = false;
        if (piece >= 0) {
            e = {};
            e.kind = fair::EventKind::Move, e.seat = seat, e.piece = piece;
            add(e, "moved");
            rules::ApplyMove(s, seat, piece);
            over = rules::FinishTurn(s, seat).gameOver;
        }
        if (over) break;
        rules::ChangeTurn(s);
    }
    e = {};
    e.kind = fair::EventKind::GameOver;
    for (int w = 0; w < s.winnerCount; ++w) e.seats.push_back(s.winners[w]);
    for (int seat = 0; seat < o.seats; ++seat)
        if (!s.IsWinner(seat)) e.seats.push_back(seat);
    add(e, "game_over");
    e = {};
    e.kind = fair::EventKind::Seed, e.seed = dealer.Seed();
    add(e, "seed_revealed");
    g.end = s;
    return g;
}

inline fair::CheckResult Check(const fair::RoomLog& log) {
    const std::optional<rules::Board> board = ShippedBoard(log.seats);
    EXPECT_TRUE(board);
    return fair::CheckRoomLog(log, *board);
}

}  // namespace ludo::test
