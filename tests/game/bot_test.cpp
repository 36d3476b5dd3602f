// The bot: its fixed tests in piece order, and how its seats roll by themselves.
#include <gtest/gtest.h>

#include "rules/bot_choice_cases.hpp"
#include "rules_fixture.hpp"

namespace ludo::testing {
namespace {

// Runs the shared table of bot positions against the rules engine. Seat 1 is the bot and seat 0
// the user; both are placed directly, and the engine is then asked for its choice, so no die is
// rolled and no time passes.
class BotChoiceTest : public RulesFixture, public ::testing::WithParamInterface<BotChoiceCase> {};

TEST_P(BotChoiceTest, TheFirstPieceInOrderPassingAnyTestMoves) {
    const BotChoiceCase& c = GetParam();
    StartGame(PlayerCount::Two, GameType::WithBot);
    PlaceSeat(1, {c.bot.begin(), c.bot.end()});
    PlaceSeat(0, {c.user.begin(), c.user.end()});
    EXPECT_EQ(logic().ChooseBotPiece(1, c.face), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(Bot, BotChoiceTest, ::testing::ValuesIn(kBotChoiceCases), BotChoiceCaseName);

using BotTest = RulesFixture;

// Steps the scene frame by frame instead of settling it, because the moment of the bot's roll and
// the state of its die in between are what is tested. With three pieces of each seat at 56, only
// one can move, so no piece needs a tap.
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
    // Six seconds of frames is the upper limit; the loop normally ends at the second turn change,
    // when the user is due again.
    for (int frame = 0; frame < 6 * 60 && observer.nextTurns.size() < 2; ++frame) {
        scene->Step(1.0 / 60.0);
        // The flags collect over all frames, so a die that could be tapped for a single frame is
        // still noticed.
        botDieTappable |= DieTappable(1);
        botDiePulsed |= scene->tweens().IsTweening(*DieOf(1).zorvikIconObject);
        // The second face is the bot's. Time and piece index are taken on the first frame that
        // shows it, before its piece has left index 20.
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

// A 3 moves nothing here: pieces at -1 need a six to come out, 54 + 3 = 57 overshoots the end at
// 56, and the last piece is already there. The turn must return to the user without the pass
// message.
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

// The user steps from 48 to 49, and the bot's 3 takes it from 20 to 23, the same cell. The capture
// gives the bot the third draw, so it ends on 23 + 2 = 25, and the turn changes read bot, bot,
// user.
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
