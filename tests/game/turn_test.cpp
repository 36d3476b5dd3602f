// Turn changes, winners and the end of a game.
#include <gtest/gtest.h>

#include "rules_fixture.hpp"

namespace ludo::testing {
namespace {

// Sets pieces on the board, fixes the coming die values with Draws, then taps the die of the seat
// whose turn it is. Settle lets a move play out before the next tap. Results are read from the
// observer's record of turns, from the log and from the logic's winner list. A piece finishes on
// index 56, so a seat with three pieces there needs one more.
class TwoSeatFinishTest : public RulesFixture, public ::testing::WithParamInterface<int> {};

TEST_P(TwoSeatFinishTest, SeatsAlternateAndTheFirstToFinishEndsTheGame) {
    const int finisher = GetParam();
    StartGame(PlayerCount::Two);
    PlaceSeat(0, {10, 56, 56, 56});
    PlaceSeat(1, {10, 56, 56, 56});
    Draws({1, 1, 1, 1});
    for (int roll = 0; roll < 4; ++roll) {
        TapDie(roll % 2);
        Settle();
    }
    EXPECT_EQ(observer.nextTurns, (std::vector<int>{1, 0, 1, 0}));

    if (finisher == 1) {
        Draws({1});
        TapDie(0);
        Settle();
    }
    // Index 50 plus the 6 drawn next is exactly 56, the finisher's last piece home.
    Place(finisher, 0, 50);
    Draws({6});
    TapDie(finisher);
    // Comes to 3.0 seconds, with 0.3 for each of six steps. Time is advanced by hand here so that
    // the clock stops while the game-over timer is still pending.
    Advance(1.0 + 6 * 0.3 + 0.2);
    EXPECT_EQ(log.Count("WINNER ADDED TO THE LIST =>" + std::to_string(finisher)), 1);
    EXPECT_EQ(log.Count("GAME OVER"), 1);
    EXPECT_EQ(logic().WinnerIndexList(), std::vector<int>{finisher});
    EXPECT_EQ(observer.gameOvers, 1);
    EXPECT_EQ(Pending(), 1);  // the game-over screen comes a second later
    Advance(1.0);
    EXPECT_EQ(Pending(), 0);
    EXPECT_EQ(TappableDice(), 0);
    // Seat 1 can only finish after one extra roll by seat 0, hence five turn changes instead of
    // four.
    EXPECT_EQ(observer.nextTurns.size(), finisher == 1 ? 5u : 4u);  // no turn after the end
}

INSTANTIATE_TEST_SUITE_P(Turns, TwoSeatFinishTest, ::testing::Values(0, 1));

struct FinishCase {
    const char* name;
    int from;
    int roll;
};

class FourSeatFinishTest : public RulesFixture, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(FourSeatFinishTest, AFinishedSeatIsRankedAndSkipped) {
    StartGame(PlayerCount::Four);
    for (int s : {0, 2, 3}) PlaceSeat(s, {30, -1, -1, -1});
    PlaceSeat(1, {GetParam().from, 56, 56, 56});
    // One value per tap in the loop below; the second belongs to seat 1, which it takes from 55 or
    // 50 to 56.
    Draws({1, GetParam().roll, 1, 1, 1});
    for (int seat : {0, 1, 2, 3, 0}) {
        ASSERT_EQ(logic().TurnIndex(), seat);
        TapDie(seat);
        Settle();
    }
    EXPECT_EQ(log.Count("WINNER ADDED TO THE LIST =>1"), 1);
    EXPECT_EQ(logic().WinnerIndexList(), std::vector<int>{1});
    // Neither its six nor its piece on the destination keeps a finished seat playing.
    EXPECT_EQ(observer.nextTurns, (std::vector<int>{1, 2, 3, 0, 2}));
    EXPECT_EQ(log.Count("GAME OVER"), 0);
}

INSTANTIATE_TEST_SUITE_P(Turns, FourSeatFinishTest,
                         ::testing::Values(FinishCase{"WithAOne", 55, 1}, FinishCase{"WithASix", 50, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RulesFixture, ASixThatCapturesEarnsOneMoreRollNotTwo) {
    StartGame(PlayerCount::Two);
    PlaceSeat(0, {1, 56, 56, 56});
    // Seat 0 moves from 1 to 7 with its six and lands on this piece. The six and the capture
    // together must add a single 0 to nextTurns, and the following 2 passes the turn.
    PlaceSeat(1, {33, 56, 56, 56});  // seat 0's index 7
    Draws({6, 2});
    TapDie(0);
    Settle();
    EXPECT_EQ(observer.captures.size(), 1u);
    EXPECT_EQ(observer.nextTurns, std::vector<int>{0});
    TapDie(0);
    Settle();
    EXPECT_EQ(observer.nextTurns, (std::vector<int>{0, 1}));
}

}  // namespace
}  // namespace ludo::testing
