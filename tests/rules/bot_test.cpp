// The bot: its fixed tests in piece order, and how its seats roll by themselves.
#include <gtest/gtest.h>

#include "rules_fixture.hpp"

namespace ludo::testing {
namespace {

struct ChoiceCase {
    const char* name;
    std::vector<int> bot;   // seat 1's path indices (two seats: seat 1's index p is global 26 + p)
    std::vector<int> user;  // seat 0's path indices (seat 0's index is the global index)
    int roll;
    int chosen;
};

class BotChoiceTest : public RulesFixture, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(BotChoiceTest, TheFirstPieceInOrderPassingAnyTestMoves) {
    const ChoiceCase& c = GetParam();
    StartGame(PlayerCount::Two, GameType::WithBot);
    PlaceSeat(1, c.bot);
    PlaceSeat(0, c.user);
    EXPECT_EQ(logic().ChooseBotPiece(1, c.roll), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Bot, BotChoiceTest,
    ::testing::Values(
        // Piece 1 could capture on global 42, but piece 0 comes first and may leave home.
        ChoiceCase{"LeavingHomeFirstInOrder", {-1, 10, -1, 56}, {42, 56, 56, 56}, 6, 0},
        // Piece 0 reaches the safe global 34; piece 1's capture comes later in order.
        ChoiceCase{"SafeCellBeforeALaterCapture", {2, 10, 56, 56}, {42, 56, 56, 56}, 6, 0},
        // Piece 0 (furthest) passes no test; piece 1 captures.
        ChoiceCase{"CaptureBeatsTheFurthestPiece", {11, 10, 56, 56}, {42, 56, 56, 56}, 6, 1},
        // A piece of another seat on a safe cell cannot be captured, but the cell is still safe.
        ChoiceCase{"SafeCellWithAnotherSeatsPiece", {9, 2, 56, 56}, {34, 56, 56, 56}, 6, 1},
        ChoiceCase{"FurthestWhenNoTestHolds", {11, 30, 20, 56}, {-1, -1, -1, -1}, 3, 1},
        ChoiceCase{"SamePlaceGoesToTheLowerPiece", {30, 30, 11, 56}, {-1, -1, -1, -1}, 3, 0},
        ChoiceCase{"OnlyOneMovablePiece", {-1, -1, -1, 50}, {-1, -1, -1, -1}, 2, 3},
        ChoiceCase{"NothingMovable", {-1, -1, 54, 56}, {-1, -1, -1, -1}, 3, -1}),
    [](const auto& info) { return std::string(info.param.name); });

using BotTest = RulesFixture;

TEST_F(BotTest, TheBotRollsByItselfHalfASecondAfterTheUsersMoveAndNeverWaitsForATap) {
    StartGame(PlayerCount::Two, GameType::WithBot);
    PlaceSeat(0, {10, 56, 56, 56});
    PlaceSeat(1, {20, 56, 56, 56});
    Draws({2, 3});
    TapDie(0);
    bool botDieTappable = false, botDiePulsed = false;
    double botRolledAt = -1;
    int botIndexAtRoll = 0;
    const double start = scene->Time();
    for (int frame = 0; frame < 6 * 60 && observer.nextTurns.size() < 2; ++frame) {
        scene->Step(1.0 / 60.0);
        botDieTappable |= DieTappable(1);
        botDiePulsed |= scene->tweens().IsTweening(*DieOf(1).zorvikIconObject);
        if (botRolledAt < 0 && observer.faces.size() == 2) {
            botRolledAt = scene->Time() - start;
            botIndexAtRoll = Piece(1, 0).currentIndex;
        }
    }
    EXPECT_FALSE(botDieTappable);
    EXPECT_FALSE(botDiePulsed);
    // The user's roll wait, two cells and the half-second turn change.
    EXPECT_NEAR(botRolledAt, 1.0 + 2 * 0.3 + 0.5, 0.5 / 60.0);
    EXPECT_EQ(botIndexAtRoll, 20);
    EXPECT_EQ(Piece(1, 0).currentIndex, 23);
    EXPECT_EQ(logic().TurnIndex(), 0);
    EXPECT_TRUE(DieTappable(0));
    EXPECT_TRUE(scene->tweens().IsTweening(*DieOf(0).zorvikIconObject));
}

TEST_F(BotTest, ABotWithNothingToMovePassesSilently) {
    StartGame(PlayerCount::Two, GameType::WithBot);
    PlaceSeat(0, {10, 56, 56, 56});
    PlaceSeat(1, {-1, -1, 54, 56});
    Draws({1, 3});
    TapDie(0);
    Settle();
    EXPECT_EQ(observer.faces.size(), 2u);
    EXPECT_EQ(log.Count("PASS THE TURN"), 0);
    EXPECT_EQ(logic().TurnIndex(), 0);
    EXPECT_EQ(Piece(1, 2).currentIndex, 54);
}

TEST_F(BotTest, ABotCaptureEarnsTheBotAnotherRoll) {
    StartGame(PlayerCount::Two, GameType::WithBot);
    PlaceSeat(0, {48, 56, 56, 56});
    PlaceSeat(1, {20, 56, 56, 56});
    ASSERT_EQ(GlobalOf(1, 23), GlobalOf(0, 49));
    Draws({1, 3, 2});
    TapDie(0);  // the user's piece steps onto global 49, where the bot's 3 lands
    Settle();
    EXPECT_EQ(observer.captures, (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(Piece(0, 0).currentIndex, -1);
    EXPECT_EQ(observer.nextTurns, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(Piece(1, 0).currentIndex, 25);
}

}  // namespace
}  // namespace ludo::testing
