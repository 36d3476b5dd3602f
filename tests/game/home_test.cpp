// Home in the middle of a game: nothing of the old game runs on.
#include <gtest/gtest.h>

#include "rules_fixture.hpp"

namespace ludo::testing {
namespace {

struct HomeCase {
    const char* name;
    double after;  // seconds after the tap on seat 0's die
};

class HomeTest : public RulesFixture, public ::testing::WithParamInterface<HomeCase> {};

// Seat 0 rolls a 4 that walks onto seat 1's piece: roll wait, walk, walk back, turn change.
TEST_P(HomeTest, LeavesNoRoutineAndNoLaterStep) {
    StartGame(PlayerCount::Two);
    PlaceSeat(0, {3, 56, 56, 56});
    PlaceSeat(1, {33, 56, 56, 56});
    Draws({4, 1});
    TapDie(0);
    Advance(GetParam().after);
    ASSERT_GT(Pending(), 0);

    Home();
    EXPECT_EQ(scene->scheduler().Count(), 0);
    log.Clear();
    const size_t sounds = devices.audio.played.size();
    const auto turns = observer.nextTurns;
    const auto captures = observer.captures;
    const int draws = devices.random.draws;
    Advance(20);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(devices.audio.played.size(), sounds);
    EXPECT_EQ(observer.nextTurns, turns);
    EXPECT_EQ(observer.captures, captures);
    EXPECT_EQ(devices.random.draws, draws);
    EXPECT_EQ(logic().TurnIndex(), 0);
    EXPECT_EQ(TappableDice(), 0);
    EXPECT_EQ(scene->tweens().Count(), 0);
    EXPECT_EQ(board.boardSetupObject->ChildCount(), 0);

    // A new game starts cleanly after it.
    StartGame(PlayerCount::Two);
    EXPECT_TRUE(DieTappable(0));
    EXPECT_EQ(Piece(0, 0).currentIndex, -1);
}

INSTANTIATE_TEST_SUITE_P(Home, HomeTest,
                         ::testing::Values(HomeCase{"DuringTheRoll", 0.5}, HomeCase{"DuringTheWalk", 1.5},
                                           HomeCase{"DuringTheWalkBack", 2.6}, HomeCase{"DuringTheTurnChange", 4.3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RulesFixture, HomeDuringTheGameOverWaitShowsNothingLater) {
    StartGame(PlayerCount::Two);
    PlaceSeat(0, {55, 56, 56, 56});
    Draws({1});
    TapDie(0);
    Advance(1.0 + 0.4);
    ASSERT_EQ(log.Count("GAME OVER"), 1);
    ASSERT_EQ(Pending(), 1);
    Home();
    EXPECT_EQ(scene->scheduler().Count(), 0);
}

}  // namespace
}  // namespace ludo::testing
