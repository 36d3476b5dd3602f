// An online game on the board: the server's events, however early they come, are played when the
// board reaches them, and the board ends where the server's moves say.
#include <gtest/gtest.h>

#include "game/rules_fixture.hpp"
#include "ui/online_play.hpp"

namespace ludo::testing {
namespace {

online::RoomEvent Rolled(int seat, int face, std::vector<int> draws, std::vector<int> movable) {
    online::RoomEvent e;
    e.kind = "rolled";
    e.seat = seat;
    e.face = face;
    e.draws = std::move(draws);
    e.movable = std::move(movable);
    return e;
}

online::RoomEvent Moved(int seat, int piece, int from, int to) {
    online::RoomEvent e;
    e.kind = "moved";
    e.seat = seat;
    e.piece = piece;
    e.from = from;
    e.to = to;
    return e;
}

class OnlineOutcomesTest : public RulesFixture {
protected:
    OnlineOutcomes outcomes;
    std::vector<std::string> others;
    void SetUp() override {
        RulesFixture::SetUp();
        outcomes.seatHere = 1;
        logic().SetOutcomeSource(&outcomes);
        logic().SetOnlineSeatsHere(0b10);
        StartGame(PlayerCount::Two, GameType::Online);
    }
    void TearDown() override {
        logic().SetOutcomeSource(nullptr);
        RulesFixture::TearDown();
    }
    // Frames of play, the events pumped before each, until nothing is queued or running.
    void PlayOut(double limit = 30) {
        for (double t = 0; t < limit; t += 1.0 / 60) {
            outcomes.Pump(logic(), [this](const online::RoomEvent& e) { others.push_back(e.kind); });
            if (outcomes.Queued() == 0 && Pending() == 0) break;
            scene->Step(1.0 / 60);
        }
    }
    int Index(int seat, int k) { return logic().SnapshotState().index[seat][k]; }
};

TEST_F(OnlineOutcomesTest, EventsThatComeAtOnceArePlayedInTurnOnTheBoard) {
    // The other seat's whole turn arrives before the board has shown any of it: a six, piece 2
    // out, then a three for that piece; then the turn passes here.
    outcomes.Push(Rolled(0, 6, {6}, {0, 1, 2, 3}));
    outcomes.Push(Moved(0, 2, -1, 0));
    online::RoomEvent turn;
    turn.kind = "turn";
    turn.seat = 0;
    outcomes.Push(turn);
    outcomes.Push(Rolled(0, 3, {3}, {2}));
    outcomes.Push(Moved(0, 2, 0, 3));
    // Only the first roll can be played now; the rest waits for the board.
    outcomes.Pump(logic(), nullptr);
    EXPECT_EQ(outcomes.Queued(), 4u);
    EXPECT_EQ(logic().AwaitingNow(), GameLogic::Awaiting::Nothing);
    PlayOut();
    EXPECT_EQ(Index(0, 2), 3);
    EXPECT_EQ(observer.faces, (std::vector<int>{6, 3}));
    EXPECT_EQ(others, std::vector<std::string>{"turn"});
    // This device's seat: its die waits for a tap, the other seat's never took one.
    EXPECT_EQ(logic().TurnIndex(), 1);
    EXPECT_TRUE(DieTappable(1));
    EXPECT_FALSE(DieTappable(0));
}

TEST_F(OnlineOutcomesTest, ARollWaitsForTheMoveOfTheRollBeforeIt) {
    // A seat with nothing out draws a 1 and is shown a six; its next roll comes at once.
    outcomes.Push(Rolled(0, 6, {1}, {0, 1, 2, 3}));
    outcomes.Push(Rolled(0, 6, {6}, {0, 1, 2, 3}));
    PlayOut();
    EXPECT_EQ(observer.drawn, std::vector<int>{1});
    EXPECT_EQ(observer.faces, std::vector<int>{6});
    EXPECT_EQ(logic().AwaitingNow(), GameLogic::Awaiting::Choice);
    EXPECT_EQ(outcomes.Queued(), 1u);
}

TEST_F(OnlineOutcomesTest, TheSeatHereTimedOutIsRolledForAndNoLongerTappable) {
    outcomes.Push(Rolled(0, 6, {6}, {0, 1, 2, 3}));
    outcomes.Push(Moved(0, 0, -1, 0));
    outcomes.Push(Rolled(0, 2, {2}, {0}));
    outcomes.Push(Moved(0, 0, 0, 2));
    PlayOut();
    ASSERT_EQ(logic().TurnIndex(), 1);
    ASSERT_TRUE(DieTappable(1));
    // The turn timer ran out: the server's bot rolled a six here and moved piece 1 out.
    outcomes.Push(Rolled(1, 6, {6}, {0, 1, 2, 3}));
    outcomes.Push(Moved(1, 1, -1, 0));
    PlayOut();
    EXPECT_EQ(Index(1, 1), 0);
    EXPECT_EQ(observer.faces.back(), 6);
    EXPECT_EQ(logic().TurnIndex(), 1);  // the six's extra roll
}

}  // namespace
}  // namespace ludo::testing
