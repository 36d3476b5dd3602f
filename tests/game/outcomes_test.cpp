// The rules engine driven by a list of outcomes instead of the dice and the bot, and outcomes that
// arrive after they were asked for (as a game server's do).
#include <gtest/gtest.h>

#include "rules_fixture.hpp"

namespace ludo::testing {
namespace {

class OutcomesTest : public RulesFixture {
protected:
    ScriptedOutcomes outcomes;
    void SetUp() override {
        RulesFixture::SetUp();
        logic().SetOutcomeSource(&outcomes);
    }
    void TearDown() override {
        logic().SetOutcomeSource(nullptr);
        RulesFixture::TearDown();
    }
    int Index(int seat, int k) { return logic().SnapshotState().index[seat][k]; }
};

TEST_F(OutcomesTest, AListPlaysTheRollsAndTheBotSeatsMovesInOrder) {
    StartGame(PlayerCount::Two, GameType::WithBot);
    // The user: a six (another roll), piece 2 tapped out; a three moves the only piece out.
    // The bot: a six, piece 3 out of four; a two for the same piece.
    for (auto o : std::vector<ScriptedOutcomes::Outcome>{{6, -1}, {3, -1}, {6, -1}, {0, 3}, {2, -1}, {0, 3}})
        outcomes.Add(o);
    TapDie(0);
    Settle();
    ASSERT_TRUE(PieceTappable(0, 2));
    TapPiece(0, 2);
    Settle();
    TapDie(0);
    Settle();
    EXPECT_EQ(Index(0, 2), 3);
    // The bot's turn came, rolled twice from the list and chose from it.
    EXPECT_EQ(Index(1, 3), 2);
    EXPECT_EQ(Index(1, 0), -1);
    EXPECT_EQ(observer.faces, (std::vector<int>{6, 3, 6, 2}));
    EXPECT_EQ(outcomes.Left(), 0u);
    EXPECT_EQ(outcomes.Misses(), 0);
    // Nothing more on the list: the user's die waits as usual.
    EXPECT_EQ(logic().TurnIndex(), 0);
    EXPECT_TRUE(DieTappable(0));
    // No die drawn from the device's dice.
    EXPECT_EQ(devices.random.draws, 0);
}

TEST_F(OutcomesTest, ThreeSixesTakeTheNextFaceOfTheListForTheThird) {
    StartGame(PlayerCount::Two);
    PlaceSeat(0, {10, -1, -1, -1});
    PlaceSeat(1, {20, -1, -1, -1});
    for (int f : {6, 6, 6, 4}) outcomes.AddRoll(f);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(logic().TurnIndex(), 0);
        TapDie(0);
        Settle();
        // Two or more pieces may move on a six: the first of them is tapped.
        for (int k = 0; k < 4; ++k)
            if (PieceTappable(0, k)) {
                TapPiece(0, k);
                Settle();
                break;
            }
    }
    EXPECT_EQ(observer.drawn, (std::vector<int>{6, 6, 6}));
    EXPECT_EQ(observer.faces, (std::vector<int>{6, 6, 4}));
    EXPECT_EQ(logic().TurnIndex(), 1);  // the third six was no six
    EXPECT_EQ(outcomes.Misses(), 0);
}

TEST_F(OutcomesTest, AnOutcomeThatComesLaterIsPlayedWhenItArrivesAndOnlyForTheSeatAsked) {
    StartGame(PlayerCount::Two, GameType::WithBot);
    PlaceSeat(0, {10, -1, -1, -1});
    outcomes.AddRoll(1);  // the user's 1 moves the only piece out; the bot's turn
    TapDie(0);
    Settle();
    ASSERT_EQ(logic().TurnIndex(), 1);
    // The bot's roll is not there yet: the game waits, with nothing running.
    EXPECT_EQ(logic().AwaitingNow(), GameLogic::Awaiting::Roll);
    EXPECT_EQ(Pending(), 0);
    EXPECT_GT(outcomes.Misses(), 0);
    // An outcome for a seat not to play changes nothing.
    logic().PlayRoll(0, {6, 6});
    logic().PlayChoice(1, 0);
    Settle();
    EXPECT_EQ(observer.faces.size(), 1u);
    logic().PlayRoll(1, {6, 6});
    Settle();
    EXPECT_EQ(observer.faces.back(), 6);
    EXPECT_EQ(logic().AwaitingNow(), GameLogic::Awaiting::Choice);
    logic().PlayChoice(1, 1);
    Settle();
    EXPECT_EQ(Index(1, 1), 0);
    // Out of turn again: a second choice for the same roll is not played twice.
    logic().PlayChoice(1, 2);
    Settle();
    EXPECT_EQ(Index(1, 2), -1);
    // The six's extra roll: the bot's seat waits for it again.
    EXPECT_EQ(logic().TurnIndex(), 1);
    EXPECT_EQ(logic().AwaitingNow(), GameLogic::Awaiting::Roll);
}

}  // namespace
}  // namespace ludo::testing
