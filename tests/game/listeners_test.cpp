// What the game tells its listeners: every listener hears every event, in the order the listeners
// were added, each at its moment among the log lines of the turn cycle.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "rules_fixture.hpp"

namespace ludo::testing {
namespace {

// Writes what it hears, under its name, into a journal that the log lines go into too.
class Journal : public GameListener {
public:
    // Keeps a reference to the lines, not a copy, so several journals can write into one list and
    // their order is kept. The list must outlive the journal.
    Journal(std::string name, std::vector<std::string>& lines) : name_(std::move(name)), lines_(lines) {}

    void OnGameStarted(const GameStart& g) override {
        Note("started " + std::string(ToString(g.theme)) + "_" + std::string(ToString(g.type)) + "_" +
             std::string(ToString(g.playerCount)) + "_" + std::string(ToString(g.userColor)));
    }
    // Drawn and played face are noted separately because they can differ: a third six in a row is
    // drawn as 6 but played as another face.
    void OnRoll(int seat, int drawn, int face) override {
        Note("roll " + std::to_string(seat) + " " + std::to_string(drawn) + ">" + std::to_string(face));
    }
    // Piece numbers are single digits, so they can be run together: pieces 0 and 2 give [02], and
    // no movable piece gives [].
    void OnMovable(int seat, const std::vector<int>& ids) override {
        std::string pieces;
        for (int k : ids) pieces += std::to_string(k);
        Note("movable " + std::to_string(seat) + " [" + pieces + "]");
    }
    void OnNoMove(int seat) override { Note("no move " + std::to_string(seat)); }
    void OnMoveStart(int seat, int k, int from) override {
        Note("move " + std::to_string(seat) + "." + std::to_string(k) + " from " + std::to_string(from));
    }
    void OnMoveEnd(int seat, int k, int to) override {
        Note("moved " + std::to_string(seat) + "." + std::to_string(k) + " to " + std::to_string(to));
    }
    // Names the piece that was captured, not the one that captured it.
    void OnCapture(int seat, int k) override { Note("captured " + std::to_string(seat) + "." + std::to_string(k)); }
    void OnRanked(int seat, int rank) override { Note("ranked " + std::to_string(seat) + " " + std::to_string(rank)); }
    void OnNextTurn(int seat) override { Note("turn " + std::to_string(seat)); }
    void OnGameOver() override { Note("game over"); }

private:
    void Note(const std::string& what) { lines_.push_back(name_ + ": " + what); }
    std::string name_;
    std::vector<std::string>& lines_;
};

// Records two listeners and the log in one list, so a single comparison checks both what was told
// and the order across all three.
class ListenersTest : public RulesFixture {
protected:
    // Declared ahead of the journals and the sink, which all write into it: members are built in
    // this order and destroyed in reverse.
    std::vector<std::string> journal;
    Journal first{"A", journal}, second{"B", journal};
    // The line is copied into a string of its own, because a string_view does not keep its text
    // alive.
    engine::LogSink logged{[this](std::string_view line) { journal.push_back("log: " + std::string(line)); }};

    void SetUp() override {
        RulesFixture::SetUp();
        // A is added before B, and this order is what puts A first in every expected pair.
        logic().AddListener(&first);
        logic().AddListener(&second);
    }
};

TEST_F(ListenersTest, ARollWithNoMoveIsToldBeforeTheTurnPasses) {
    StartGame(PlayerCount::Two, GameType::Local, PlayerColor::Blue, GameTheme::Dark);
    // The piece at 56 is done and the other three need a 6, so the list of movable pieces is told
    // as empty before the no-move event.
    PlaceSeat(0, {-1, -1, -1, 56});  // a 3 brings no piece out
    Draws({3});
    TapDie(0);
    Settle();
    // The journal was not cleared after the start, so both start lines belong here. Seat 0 is told
    // of the missing move first, then the log line comes, then seat 1's turn.
    EXPECT_EQ(journal, (std::vector<std::string>{
                           "A: started Dark_Local_Two_Blue", "B: started Dark_Local_Two_Blue",
                           "A: roll 0 3>3", "B: roll 0 3>3",
                           "A: movable 0 []", "B: movable 0 []",
                           "A: no move 0", "B: no move 0",
                           "log: PASS THE TURN",
                           "A: turn 1", "B: turn 1",
                       }));
}

TEST_F(ListenersTest, AFinishIsRankedAfterItsLogLineAndTheGameOverComesBeforeItsOwn) {
    StartGame(PlayerCount::Two);
    // One step short with the other three home: a 1 finishes the seat, and with two seats the
    // first finish ends the game.
    PlaceSeat(0, {55, 56, 56, 56});
    PlaceSeat(1, {10, -1, -1, -1});
    // Drops the start lines, so that the list below begins with the roll.
    journal.clear();
    Draws({1});
    TapDie(0);
    Settle();
    // Ranks count from zero, so the first seat to finish is told rank 0. No turn event follows,
    // although reaching 56 otherwise earns another roll.
    EXPECT_EQ(journal, (std::vector<std::string>{
                           "A: roll 0 1>1", "B: roll 0 1>1",
                           "A: movable 0 [0]", "B: movable 0 [0]",
                           "A: move 0.0 from 55", "B: move 0.0 from 55",
                           "A: moved 0.0 to 56", "B: moved 0.0 to 56",
                           "log: WINNER ADDED TO THE LIST =>0",
                           "A: ranked 0 0", "B: ranked 0 0",
                           "A: game over", "B: game over",
                           "log: GAME OVER",
                       }));
}

TEST_F(ListenersTest, ACaptureIsToldAfterTheMoveEndsAndBeforeTheTurnGoesOn) {
    StartGame(PlayerCount::Two);
    PlaceSeat(0, {1, 56, 56, 56});
    PlaceSeat(1, {33, 56, 56, 56});  // seat 0's index 7
    journal.clear();
    // 1 + 6 = 7, the cell of seat 1's piece. With just one piece movable, the walk starts without
    // a tap on it.
    Draws({6});
    TapDie(0);
    Settle();
    // The turn is told again for seat 0, which plays on, and no line about passing the turn comes
    // before it.
    EXPECT_EQ(journal, (std::vector<std::string>{
                           "A: roll 0 6>6", "B: roll 0 6>6",
                           "A: movable 0 [0]", "B: movable 0 [0]",
                           "A: move 0.0 from 1", "B: move 0.0 from 1",
                           "A: moved 0.0 to 7", "B: moved 0.0 to 7",
                           "A: captured 1.0", "B: captured 1.0",
                           "A: turn 0", "B: turn 0",
                       }));
}

}  // namespace
}  // namespace ludo::testing
