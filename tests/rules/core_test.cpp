// The rules core: tables of (state, drawn number) to (face, movable pieces, outcome), with no clock.
#include <gtest/gtest.h>

#include <deque>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bot_choice_cases.hpp"
#include "rules/shipped_board.hpp"
#include "engine/devices.hpp"
#include "engine/log.hpp"
#include "rules/core.hpp"

namespace ludo::testing {
namespace {

using rules::State;

// The shipped board for a number of seats; every test here needs it whole.
rules::Board ShippedBoard(int seats) { return test::ShippedBoard(seats).value(); }

// A state with the given path indices per seat (seats not given stay at home).
State With(int seats, std::vector<std::array<int, 4>> pieces, int turn = 0) {
    // Only the pieces are set up. A seat given as all 56 is not entered among the winners, so a
    // test that needs it ranked adds it itself.
    State s = rules::NewGame(ShippedBoard(seats), seats);
    for (size_t seat = 0; seat < pieces.size(); ++seat)
        for (int k = 0; k < 4; ++k) s.Place(static_cast<int>(seat), k, pieces[seat][k]);
    s.turn = static_cast<std::int8_t>(turn);
    return s;
}

// Hands out queued numbers, checking each is asked for in the range it belongs to.
struct Queue {
    std::deque<int> values;
    int operator()(int lo, int hi) {
        EXPECT_FALSE(values.empty()) << "a number drawn that the case did not expect";
        // After the failure is recorded, a number in range lets the code under test run on;
        // front() on an empty deque would be undefined.
        if (values.empty()) return lo;
        const int v = values.front();
        values.pop_front();
        // The range tells the two kinds of draw apart: a 6 queued as the replacement for a third
        // six fails here, because that draw asks for 1..5.
        EXPECT_TRUE(v >= lo && v <= hi) << v << " drawn for " << lo << ".." << hi;
        return v;
    }
};

struct RollCase {
    const char* name;
    std::array<int, 4> pieces;  // seat 0's path indices
    // Sixes already counted in this turn. With 2 here the next six is the third one and is
    // replaced by a second draw.
    int sixesBefore;
    bool againBefore;
    std::vector<int> draws;  // the drawn number, then the number for a third six
    // Applied last: a six that every piece at home produced has already been counted and has
    // earned its extra roll when the hook changes the face to 1.
    int forced;              // the test hook's face, 0 for none
    int face;
    // Bit k stands for piece k, so 0b1011 means pieces 0, 1 and 3.
    std::uint8_t movable;
    // A plain number leaves the count as it was; it goes back to 0 only when the turn passes to
    // another seat.
    int sixesAfter;
    // A plain number clears the flag and a six sets it, but a third or later six leaves it as it
    // stood before the roll.
    bool againAfter;
};

class RollTable : public ::testing::TestWithParam<RollCase> {};

TEST_P(RollTable, DrawnNumberGivesFaceMovablePiecesAndExtraRoll) {
    const RollCase& c = GetParam();
    State s = With(2, {c.pieces, {10, 56, 56, 56}});
    s.sixes = static_cast<std::int16_t>(c.sixesBefore);
    s.rollAgain = c.againBefore;
    // Roll has to draw from this very object and not from a copy, or the check for undrawn numbers
    // below would fail.
    Queue q{{c.draws.begin(), c.draws.end()}};
    const rules::RollResult r = rules::Roll(s, 0, q, c.forced);
    EXPECT_TRUE(q.values.empty()) << "numbers left undrawn";
    // The number first drawn is kept even where the face differs: with every piece at home a drawn
    // 2 is reported as 2 while the face is 6.
    EXPECT_EQ(r.drawn, c.draws[0]);
    EXPECT_EQ(r.face, c.face);
    EXPECT_EQ(s.face, c.face);
    // Asked after the roll with the final face, so a replaced third six is judged by its
    // replacement.
    EXPECT_EQ(rules::Movable(s, 0, r.face), c.movable);
    EXPECT_EQ(s.sixes, c.sixesAfter);
    EXPECT_EQ(s.rollAgain, c.againAfter);
}

// In AForcedSixAtHomeIsStillAThirdSix the drawn 1 becomes a 6 because all pieces are at home, the
// count goes from 2 to 3, and the second draw makes the face 2, with which nothing can leave home.
// In TheExactRollReachesTheDestination a 1 takes the pieces at 50, 55 and 53 on, while the one at
// 56 has no step left, giving 0b1011.
INSTANTIATE_TEST_SUITE_P(
    Core, RollTable,
    ::testing::Values(
        RollCase{"AllAtHomeAlwaysRollsASix", {-1, -1, -1, -1}, 0, false, {2}, 0, 6, 0b1111, 1, true},
        RollCase{"AllBackHomeAfterCapturesAgainRollsASix", {-1, -1, -1, -1}, 1, true, {5}, 0, 6, 0b1111, 2, true},
        RollCase{"APlainNumberClearsTheExtraRoll", {10, -1, -1, -1}, 1, true, {3}, 0, 3, 0b0001, 1, false},
        RollCase{"ASixEarnsAnExtraRoll", {10, -1, 56, 50}, 0, false, {6}, 0, 6, 0b1011, 1, true},
        RollCase{"TheSecondSixToo", {10, -1, -1, -1}, 1, false, {6}, 0, 6, 0b1111, 2, true},
        RollCase{"TheThirdSixBecomesOneToFive", {10, -1, -1, -1}, 2, false, {6, 4}, 0, 4, 0b0001, 3, false},
        RollCase{"EveryFurtherSixToo", {10, -1, -1, -1}, 3, true, {6, 1}, 0, 1, 0b0001, 4, true},
        RollCase{"AForcedSixAtHomeIsStillAThirdSix", {-1, -1, -1, -1}, 2, false, {1, 2}, 0, 2, 0, 3, false},
        RollCase{"TheHookForcesAFaceWithoutItsExtraRoll", {10, -1, -1, -1}, 0, false, {2}, 6, 6, 0b1111, 0, false},
        RollCase{"TheHookOverridesTheHomeSix", {-1, -1, -1, -1}, 0, false, {3}, 1, 1, 0, 1, true},
        RollCase{"NothingMovableAtHomeOrNearTheEnd", {-1, 53, -1, -1}, 0, false, {4}, 0, 4, 0, 0, false},
        RollCase{"NothingMayOvershoot", {-1, -1, 54, 55}, 0, false, {5}, 0, 5, 0, 0, false},
        RollCase{"ASixWithNothingMovableStillRollsAgain", {51, 52, 53, 56}, 0, false, {6}, 0, 6, 0, 1, true},
        RollCase{"TheExactRollReachesTheDestination", {50, 55, 56, 53}, 0, false, {1}, 0, 1, 0b1011, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Two seats: seat 0's path index is its global index; seat 1's index p is global 26 + p on the track.
struct MoveCase {
    const char* name;
    std::array<int, 4> mover;  // seat 0
    std::array<int, 4> other;  // seat 1
    int face;
    int piece;
    // The path index after the move. Leaving home lands on index 0 and does not add the face.
    int to;
    // Compared as a whole list, so the order counts as well: lower piece numbers come first.
    std::vector<std::array<int, 3>> captured;  // seat, piece, index it stood at
    // The flag starts false and no roll is made, so true can only come from a capture or from
    // reaching the destination.
    bool again;
};

class MoveTable : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveTable, AMoveWalksCapturesAndEarnsRolls) {
    const MoveCase& c = GetParam();
    State s = With(2, {c.mover, c.other});
    // ApplyMove reads the face from the state. Setting it by hand instead of calling Roll keeps a
    // six from earning its own extra roll, which would hide what the move itself earned.
    s.face = static_cast<std::int8_t>(c.face);
    const rules::MoveResult m = rules::ApplyMove(s, 0, c.piece);
    EXPECT_EQ(m.to, c.to);
    EXPECT_EQ(s.index[0][c.piece], c.to);
    // The cell in the result must agree with the cell the state keeps for the piece.
    EXPECT_EQ(m.toCell, s.Cell(0, c.piece));
    std::vector<std::array<int, 3>> captured;
    // Only the first capturedCount entries of the array belong to this move.
    for (int i = 0; i < m.capturedCount; ++i)
        captured.push_back({m.captured[i].seat, m.captured[i].piece, m.captured[i].from});
    EXPECT_EQ(captured, c.captured);
    for (const auto& cap : c.captured) EXPECT_EQ(s.index[cap[0]][cap[1]], -1);
    EXPECT_EQ(s.rollAgain, c.again);
    EXPECT_EQ(m.reachedDestination, c.to == 56);
}

// In StoppingOnAPieceCapturesIt seat 0 goes from 1 to 7, and seat 1's index 33 is 26 + 33 = 59,
// which wraps round the track of 52 cells to global 7. Index 32 is therefore global 6, which is
// passed over, and index 34 is the safe global 8. In LeavingHomeNeverCaptures seat 1's index 26 is
// global 0, the very cell on which the piece comes out.
INSTANTIATE_TEST_SUITE_P(
    Core, MoveTable,
    ::testing::Values(
        MoveCase{"LeavingHomeNeverCaptures", {-1, 10, 56, 56}, {26, 56, 56, 56}, 6, 0, 0, {}, false},
        MoveCase{"StoppingOnAPieceCapturesIt", {1, 56, 56, 56}, {33, 56, 56, 56}, 6, 0, 7, {{1, 0, 33}}, true},
        MoveCase{"TwoPiecesOfOneSeatGiveNoProtection", {3, 56, 56, 56}, {-1, 35, 35, 56}, 6, 0, 9,
                 {{1, 1, 35}, {1, 2, 35}}, true},
        MoveCase{"NothingIsCapturedOnASafeCell", {5, 56, 56, 56}, {34, 56, 56, 56}, 3, 0, 8, {}, false},
        MoveCase{"PassingOverAPieceLeavesIt", {1, 56, 56, 56}, {32, 56, 56, 56}, 6, 0, 7, {}, false},
        MoveCase{"OwnPiecesAreNeverCaptured", {5, 7, 56, 56}, {-1, -1, -1, -1}, 2, 0, 7, {}, false},
        MoveCase{"TheDestinationEarnsAnExtraRoll", {50, 56, 56, -1}, {10, -1, -1, -1}, 6, 0, 56, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CoreMove, APieceCaughtNextToItsStartGoesHome) {
    // Seat 1's index 1 is global 27, seat 0's index 27.
    State s = With(2, {{24, 56, 56, 56}, {1, -1, -1, -1}});
    // Checks the premise on the shipped board: the walk 24 + 3 must really end on the other
    // piece's cell.
    ASSERT_EQ(s.Cell(1, 0), s.CellOfIndex(0, 27));
    s.face = 3;
    const rules::MoveResult m = rules::ApplyMove(s, 0, 0);
    ASSERT_EQ(m.capturedCount, 1);
    EXPECT_EQ(m.captured[0].from, 1);
    EXPECT_EQ(s.index[1][0], -1);
}

// A board whose paths cross a finished seat's destination: the pieces there have left play, so a
// piece stopping on that cell sends none home and the finished seat keeps its rank.
TEST(CoreMove, PiecesOnTheirDestinationAreNeverCaptured) {
    State s = With(2, {{56, 56, 56, 56}, {4, -1, -1, -1}}, 1);
    // Seat 1's piece at 4 reaches index 10 with a 6, so this puts seat 0's destination under its
    // last step. The path may be changed after the pieces are placed because none of them stands
    // on index 10, so the cells kept in the state stay right.
    s.board.path[1][10] = s.board.path[0][56];
    // With no safe cell left, a refused capture can only be due to the pieces being at their
    // destination.
    s.board.safe = {};
    // Reading the state back further down needs this entry: a seat with all pieces home that is
    // not listed as a winner is refused.
    s.winners[s.winnerCount++] = 0;
    s.face = 6;
    const int finish = s.Cell(0, 0);
    const rules::MoveResult m = rules::ApplyMove(s, 1, 0);
    ASSERT_EQ(m.toCell, finish);
    EXPECT_EQ(m.capturedCount, 0);
    // Neither a capture nor the mover's own destination happened, since index 10 is not 56.
    EXPECT_FALSE(s.rollAgain);
    EXPECT_TRUE(rules::AllAtDestination(s, 0));
    std::string why;
    // Two seats now share a cell that is not safe, and the reader must accept it because that cell
    // is seat 0's destination.
    const std::optional<State> back = rules::FromJson(rules::ToJson(s), why);
    ASSERT_TRUE(back.has_value()) << why;
    EXPECT_EQ(*back, s);
}

class BotTable : public ::testing::TestWithParam<BotChoiceCase> {};

TEST_P(BotTable, TheFirstPieceInOrderPassingAnyTestMoves) {
    const BotChoiceCase& c = GetParam();
    // The bot plays seat 1, so the user's pieces come first in the list and the turn is set to 1.
    const State s = With(2, {c.user, c.bot}, 1);
    EXPECT_EQ(rules::BotChoice(s, 1, c.face), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(Core, BotTable, ::testing::ValuesIn(kBotChoiceCases), BotChoiceCaseName);

struct TurnCase {
    const char* name;
    int seats;
    // A shortened entry such as {10} fills up with zeros, so that seat's other three pieces stand
    // on its start cell and not at home. A seat left out altogether has all its pieces at home.
    std::vector<std::array<int, 4>> pieces;
    // In the order of finishing, so the length of the list is the rank of the next seat to finish.
    std::vector<int> winnersBefore;
    int mover;
    bool again;
    int ranked;  // -1: none
    bool gameOver;
    int next;  // -1 when the game is over
    // Every row starts with 2 sixes: they stay when the seat keeps its turn and drop to 0 when the
    // turn passes.
    int sixesAfter;
};

class TurnTable : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnTable, TheEndOfATurnRanksAndPicksTheNextSeat) {
    const TurnCase& c = GetParam();
    State s = With(c.seats, c.pieces, c.mover);
    for (int w : c.winnersBefore) s.winners[s.winnerCount++] = static_cast<std::int8_t>(w);
    s.rollAgain = c.again;
    s.sixes = 2;
    const rules::FinishResult f = rules::FinishTurn(s, c.mover);
    EXPECT_EQ(f.rankedSeat, c.ranked);
    if (c.ranked >= 0) {
        // Ranks count from 0: with seats 1 and 0 already finished, seat 3 gets rank 2.
        EXPECT_EQ(f.rank, static_cast<int>(c.winnersBefore.size()));
    }
    EXPECT_EQ(f.gameOver, c.gameOver);
    // A finished game has no next seat, so `next` and `sixesAfter` go unread in those rows.
    if (c.gameOver) return;
    EXPECT_EQ(rules::ChangeTurn(s), c.next);
    EXPECT_EQ(s.turn, c.next);
    // Holds for the row that keeps its seat as well: changing the turn uses the extra roll up.
    EXPECT_FALSE(s.rollAgain);
    EXPECT_EQ(s.sixes, c.sixesAfter);
}

// In SkippingWrapsAround the search goes from seat 3 round to seat 0, finds it among the winners
// and stops at seat 1. In AFinishedSeatIsRankedAndLosesItsExtraRoll seat 1 has a roll to come, but
// finishing cancels it, so the turn goes to seat 2 and the sixes to 0.
INSTANTIATE_TEST_SUITE_P(
    Core, TurnTable,
    ::testing::Values(
        TurnCase{"TwoSeatsAlternate", 2, {{10, -1, -1, -1}, {5, -1, -1, -1}}, {}, 0, false, -1, false, 1, 0},
        TurnCase{"AndBack", 2, {{10, -1, -1, -1}, {5, -1, -1, -1}}, {}, 1, false, -1, false, 0, 0},
        TurnCase{"AnExtraRollKeepsTheSeatAndItsSixes", 4, {{10, -1, -1, -1}}, {}, 0, true, -1, false, 0, 2},
        TurnCase{"TheFirstToFinishOfTwoEndsTheGame", 2, {{56, 56, 56, 56}, {5, -1, -1, -1}}, {}, 0, true, 0, true, -1,
                 0},
        TurnCase{"AFinishedSeatIsRankedAndLosesItsExtraRoll", 4, {{10}, {56, 56, 56, 56}, {3}, {4}}, {}, 1, true, 1,
                 false, 2, 0},
        TurnCase{"FinishedSeatsAreSkipped", 4, {{10}, {56, 56, 56, 56}, {3}, {4}}, {1}, 0, false, -1, false, 2, 0},
        TurnCase{"SkippingWrapsAround", 4, {{56, 56, 56, 56}, {1}, {3}, {4}}, {0}, 3, false, -1, false, 1, 0},
        TurnCase{"TheThirdToFinishOfFourEndsTheGame", 4, {{56, 56, 56, 56}, {56, 56, 56, 56}, {3}, {56, 56, 56, 56}},
                 {1, 0}, 3, false, 3, true, -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The six and the capture set the same flag, so the first ChangeTurn uses up both reasons at once.
// The second roll, a 2 from index 7 to 9, meets nobody and the turn passes.
TEST(CoreTurn, ASixThatCapturesEarnsOneMoreRollNotTwo) {
    State s = With(2, {{1, 56, 56, 56}, {33, 56, 56, 56}});
    Queue q{{6}};
    rules::Roll(s, 0, q);
    const rules::MoveResult m = rules::ApplyMove(s, 0, 0);
    ASSERT_EQ(m.capturedCount, 1);
    EXPECT_FALSE(rules::FinishTurn(s, 0).gameOver);
    EXPECT_EQ(rules::ChangeTurn(s), 0);
    Queue q2{{2}};
    rules::Roll(s, 0, q2);
    rules::ApplyMove(s, 0, 0);
    rules::FinishTurn(s, 0);
    EXPECT_EQ(rules::ChangeTurn(s), 1);
}

struct ArrangeCase {
    int pieces;
    // Its length is also the number of slots expected. The row of ten pieces has an empty list: a
    // cell that full gets no slots at all.
    std::vector<int> places;  // -1: centre
    std::vector<int> layers;  // -1: the layer of a piece alone
};

class ArrangeTable : public ::testing::TestWithParam<ArrangeCase> {};

TEST_P(ArrangeTable, PiecesOfACellFanOutInPieceOrder) {
    const ArrangeCase& c = GetParam();
    rules::PieceCells cells;
    cells.fill(-1);
    // Pieces on global 8 (safe) from seat 0 upwards; one more elsewhere that must not count.
    for (int n = 0; n < c.pieces; ++n) cells[n] = 8;
    // Piece 15 stands on the neighbouring cell and starts out shrunk, so arranging cell 8 would
    // show if it touched the size of a piece elsewhere.
    cells[15] = 9;
    rules::Layout layout;
    layout.shrunk = 1u << 15;
    const rules::Arrangement a = rules::ArrangeCell(layout, cells, 8);
    ASSERT_EQ(a.count, static_cast<int>(c.places.size()));
    for (int i = 0; i < a.count; ++i) {
        SCOPED_TRACE("piece " + std::to_string(i));
        // Slots follow the piece numbers across seats: with nine pieces, 0 to 3 are seat 0's, 4 to
        // 7 seat 1's and 8 is seat 2's.
        EXPECT_EQ(a.slots[i].piece, i);
        EXPECT_EQ(a.slots[i].place, c.places[i]);
        EXPECT_EQ(a.slots[i].layer, c.layers[i]);
        // A piece alone on its cell keeps its full size; from two on all of them shrink.
        EXPECT_EQ(a.slots[i].shrunk, c.pieces > 1);
        EXPECT_EQ(layout.IsShrunk(i), c.pieces > 1);
    }
    EXPECT_TRUE(layout.IsShrunk(15));  // another cell's piece is left alone

    // The simulator's sizes-only arrangement shrinks and restores the same pieces, whatever their
    // sizes were before.
    for (const std::uint16_t before : {std::uint16_t{0}, std::uint16_t{0xFFFF}}) {
        SCOPED_TRACE("sizes before " + std::to_string(before));
        // Both layouts start from the same sizes, none shrunk or all shrunk, so the comparison
        // covers shrinking as well as restoring.
        rules::Layout full, sizes;
        full.shrunk = sizes.shrunk = before;
        rules::ArrangeCell(full, cells, 8);
        rules::ArrangeCellSizes(sizes, cells, 8);
        EXPECT_EQ(sizes.shrunk, full.shrunk);
    }
}

// Two pieces take places 0 and 2, not 0 and 1. With five, seven or nine the last piece goes to the
// centre, on a layer above the others, whereas three pieces leave the centre empty.
INSTANTIATE_TEST_SUITE_P(Core, ArrangeTable,
                         ::testing::Values(ArrangeCase{0, {}, {}}, ArrangeCase{1, {-1}, {-1}},
                                           ArrangeCase{2, {0, 2}, {0, 2}}, ArrangeCase{3, {0, 1, 2}, {0, 1, 2}},
                                           ArrangeCase{4, {0, 1, 2, 3}, {0, 1, 2, 3}},
                                           ArrangeCase{5, {0, 1, 2, 3, -1}, {0, 1, 2, 3, 4}},
                                           ArrangeCase{6, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}},
                                           ArrangeCase{7, {0, 1, 2, 3, 4, 5, -1}, {0, 1, 2, 3, 4, 5, 6}},
                                           ArrangeCase{8, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}},
                                           ArrangeCase{9, {0, 1, 2, 3, 4, 5, 6, 7, -1}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
                                           ArrangeCase{10, {}, {}}));

TEST(CoreLayout, TwoHighlightedPiecesOfACellListItTwiceAndAMoveDropsOneListing) {
    rules::PieceCells cells;
    cells.fill(-1);
    cells[0] = cells[1] = 20;
    rules::Layout layout;
    // The pieces have to be shrunk first, because highlighting lists a cell only when it brings a
    // piece back to full size.
    rules::ArrangeCell(layout, cells, 20);
    EXPECT_TRUE(rules::HighlightPiece(layout, 0, 20));
    EXPECT_TRUE(rules::HighlightPiece(layout, 1, 20));
    EXPECT_FALSE(rules::HighlightPiece(layout, 1, 20));  // already full size: nothing listed
    // A count and not a mark: one listing for each highlighted piece of the cell.
    EXPECT_EQ(layout.listed[20], 2);
    // Takes one of the two listings away, so the cell must still be visited below.
    rules::DropListing(layout, 20);
    std::vector<int> listed;
    rules::ForEachListed(layout, [&](int g) { listed.push_back(g); });
    EXPECT_EQ(listed, std::vector<int>{20});
    rules::ArrangeCell(layout, cells, 20);  // the mover is still on the cell: both shrink again
    EXPECT_TRUE(layout.IsShrunk(0) && layout.IsShrunk(1));
    EXPECT_TRUE(rules::RestorePiece(layout, 0));
    rules::DropListing(layout, 20);
    rules::DropListing(layout, 20);  // more drops than listings change nothing
    // The callback only appends, so the result of the first pass has to go.
    listed.clear();
    rules::ForEachListed(layout, [&](int g) { listed.push_back(g); });
    EXPECT_TRUE(listed.empty());
}

TEST(CoreLayout, OnlyTheMoversOwnPiecesWhenASeatIsGiven) {
    rules::PieceCells cells;
    cells.fill(-1);
    // Pieces 1 and 2 belong to seat 0 and piece 5 to seat 1.
    cells[1] = cells[2] = cells[5] = 20;
    rules::Layout layout;
    // The last argument limits the arrangement to seat 0, so piece 5 gets no slot and keeps its
    // size though it shares the cell.
    const rules::Arrangement a = rules::ArrangeCell(layout, cells, 20, 0);
    ASSERT_EQ(a.count, 2);
    EXPECT_EQ(a.slots[0].piece, 1);
    EXPECT_EQ(a.slots[1].piece, 2);
    EXPECT_FALSE(layout.IsShrunk(5));
}

// Plays seeded bot games on the core and hands each state between rolls to `visit`.
template <class Visit>
void PlayGames(int seats, int games, std::uint64_t seed, Visit&& visit) {
    const rules::Board board = ShippedBoard(seats);
    for (int g = 0; g < games; ++g) {
        // Each game has its own seed, so game g of a failed run can be played alone by starting
        // from seed + g.
        engine::SeededRandom random(seed + static_cast<std::uint64_t>(g));
        auto draw = [&](int lo, int hi) { return random.Uniform(lo, hi); };
        auto bot = [](const State& s, int seat, int face, std::uint8_t) { return rules::BotChoice(s, seat, face); };
        State s = rules::NewGame(board, seats);
        // The limit keeps a fault in the rules from playing one game forever.
        for (int roll = 0; roll < 100000; ++roll) {
            const rules::RollRecord r = rules::PlayRoll(s, draw, bot);
            // The visitor runs before the test for the end, so it sees the final state too. Its
            // false ends the current game only; the next game still starts.
            if (!visit(g, s, r)) break;
            if (r.next < 0) break;
        }
    }
}

// For every seat count, from a new game and from states of seeded games: the seats a game does
// not have read back as a new game has them.
TEST(CoreJson, AStateReadBackPlaysOnExactlyLikeTheOriginal) {
    for (int seats = 2; seats <= 4; ++seats) {
        SCOPED_TRACE(seats);
        std::string why;
        const State fresh = rules::NewGame(ShippedBoard(seats), seats);
        // Goes through text and back, so the state has to survive as written JSON and not only as
        // an object in memory.
        const std::optional<State> freshBack = rules::FromJson(nlohmann::json::parse(rules::ToJson(fresh).dump()), why);
        ASSERT_TRUE(freshBack.has_value()) << why;
        EXPECT_EQ(*freshBack, fresh);
        int checked = 0;
        PlayGames(seats, 3, 77, [&](int game, const State& s, const rules::RollRecord&) {
            // Spreads the checks over the games: the first gives 11 states, the second brings the
            // total to 21 and the third to 31. Returning true lets the game play on unchecked.
            if (checked > game * 10 + 10) return true;
            const nlohmann::json j = nlohmann::json::parse(rules::ToJson(s).dump());
            const std::optional<State> back = rules::FromJson(j, why);
            EXPECT_TRUE(back.has_value()) << why;
            // Stops here because an empty result must not be dereferenced below.
            if (!back) return false;
            EXPECT_EQ(*back, s);
            // Both play on with the same numbers to the same end.
            State a = s, b = *back;
            // Two generators with one seed, one for each state. With a shared one the two games
            // would take numbers from each other.
            engine::SeededRandom ra(checked), rb(checked);
            auto da = [&](int lo, int hi) { return ra.Uniform(lo, hi); };
            auto db = [&](int lo, int hi) { return rb.Uniform(lo, hi); };
            auto bot = [](const State& st, int seat, int face, std::uint8_t) { return rules::BotChoice(st, seat, face); };
            // Only `a` decides when to stop; `b` gets exactly as many rolls, and the comparison
            // afterwards shows any difference.
            while (!rules::IsGameOver(a)) {
                rules::PlayRoll(a, da, bot);
                rules::PlayRoll(b, db, bot);
            }
            EXPECT_EQ(a, b);
            ++checked;
            return true;
        });
        // Guards against a loop that passed because it compared hardly anything.
        EXPECT_GE(checked, 30);
    }
}

// The sixes in a row stop counting at the most a state holds, so a game read back with that many
// still reads back after its next six.
TEST(CoreJson, TheMostSixesAStateHoldsPlayOnAndReadBack) {
    State s = With(2, {{-1, -1, -1, -1}, {-1, -1, -1, -1}});
    s.sixes = rules::kMostSixes;
    s.rollAgain = true;
    std::string why;
    std::optional<State> read = rules::FromJson(rules::ToJson(s), why);
    ASSERT_TRUE(read.has_value()) << why;
    Queue dice{{6, 3}};  // every piece at home: a six, then the no-six of a third one
    // The first number is a six, and with the count at its highest it is treated like a third six,
    // so the 3 becomes the face.
    EXPECT_EQ(rules::Roll(*read, 0, dice).face, 3);
    EXPECT_EQ(read->sixes, rules::kMostSixes);
    const std::optional<State> again = rules::FromJson(rules::ToJson(*read), why);
    ASSERT_TRUE(again.has_value()) << why;
    EXPECT_EQ(*again, *read);
}

struct BadStateCase {
    const char* name;
    const char* key;
    // Null stands for leaving the key out altogether; another value replaces what the state wrote.
    nlohmann::json value;
    // Part of the expected message, so a refusal for some other reason does not pass.
    const char* why;
};

class BadStateTable : public ::testing::TestWithParam<BadStateCase> {};

TEST_P(BadStateTable, AStateThatCouldNotHaveBeenReachedIsRefusedWithItsReason) {
    const BadStateCase& c = GetParam();
    // A position the reader accepts: seat 0 is finished and listed, and seat 3 has two of its own
    // pieces on one cell.
    State s = With(4, {{56, 56, 56, 56}, {10, -1, -1, -1}, {-1, -1, -1, -1}, {3, 3, -1, 56}}, 1);
    s.winners[s.winnerCount++] = 0;
    std::string why;
    nlohmann::json j = rules::ToJson(s);
    // The unchanged state has to be accepted first; only then is the refusal below due to the one
    // changed key.
    ASSERT_TRUE(rules::FromJson(j, why).has_value()) << why;
    if (c.value.is_null())
        j.erase(c.key);
    else
        j[c.key] = c.value;
    EXPECT_FALSE(rules::FromJson(j, why).has_value());
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
}

const nlohmann::json kPieces = {{56, 56, 56, 56}, {10, -1, -1, -1}, {-1, -1, -1, -1}, {3, 3, -1, 56}};

// The empty winners list is spelled out as an array because plain braces would give null, which
// the test takes as a key to remove. That row then fails for its own reason: seat 0 has all its
// pieces home but is not ranked.
INSTANTIATE_TEST_SUITE_P(
    Core, BadStateTable,
    ::testing::Values(BadStateCase{"MissingTurn", "turn", nullptr, "\"turn\" is missing"},
                      BadStateCase{"FiveSeats", "seats", 5, "\"seats\" is 5, not 2 to 4"},
                      BadStateCase{"TurnOfNoSeat", "turn", 4, "\"turn\" is 4"},
                      BadStateCase{"FaceSeven", "face", 7, "\"face\" is 7"},
                      BadStateCase{"FractionalSixes", "sixes", 1.5, "not a whole number"},
                      BadStateCase{"RollAgainAsNumber", "rollAgain", 1, "\"rollAgain\""},
                      BadStateCase{"PieceBeyondTheDestination", "pieces",
                                   {{56, 56, 56, 56}, {57, -1, -1, -1}, {-1, -1, -1, -1}, {3, 3, -1, 56}}, "57"},
                      BadStateCase{"ThreeSeatsOfPieces", "pieces", {{56, 56, 56, 56}, {1, 1, 1, 1}, {1, 1, 1, 1}},
                                   "one list per seat"},
                      BadStateCase{"AShortPath", "paths", {{0, 1, 2}, {0}, {0}, {0}}, "list of 57 numbers"},
                      BadStateCase{"AnUnfinishedWinner", "winners", {0, 1}, "seat 1 is listed as a winner"},
                      BadStateCase{"AFinishedSeatNotRanked", "winners", nlohmann::json::array(),
                                   "seat 0 has all its pieces home"},
                      BadStateCase{"AWinnerTwice", "winners", {0, 0}, "twice"},
                      BadStateCase{"ASafeCellOffTheBoard", "safe", {0, 200}, "200"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two seats on one cell: only where no walk that ends there captures (a safe cell, a start cell a
// piece has just left home onto, the destination) can a game leave them so.
TEST(CoreJson, TwoSeatsOnOneCellReadBackOnlyWhereAGameCanLeaveThem) {
    const rules::Board board = ShippedBoard(4);
    // The path index of seat 2 that stands on the cell of seat 1's index `i`.
    auto sameCell = [&](int i) {
        // Gives the first matching index, or -1 when seat 2's path never touches the cell.
        for (int j = 0; j < rules::kPathLength; ++j)
            if (board.path[2][j] == board.path[1][i]) return j;
        return -1;
    };
    struct Case {
        const char* name;
        int seat1, seat2;  // path indices of one piece each
        bool read;
        // Only the copy of the board made for this case loses the safe cell.
        bool startUnsafe = false;  // seat 2's start cell is not safe on this board
    };
    int onSafe = -1, onOpen = -1;
    // Starts at 1 so that seat 1's own start cell is never picked.
    for (int i = 1; i < 50 && (onSafe < 0 || onOpen < 0); ++i) {
        // Skips cells off seat 2's path and also its index 0: a start cell follows a rule of its
        // own and has its own cases below.
        if (sameCell(i) <= 0) continue;
        (board.safe.Has(board.path[1][i]) ? onSafe : onOpen) = i;
    }
    int onStart2 = -1;  // seat 1's index on seat 2's start cell
    for (int i = 1; i < 50; ++i)
        if (board.path[1][i] == board.path[2][0]) onStart2 = i;
    // Without both kinds of cell the table would be built from -1 and would test something else.
    ASSERT_GE(onSafe, 0);
    ASSERT_GE(onOpen, 0);
    // Leaving home never captures, so seat 2 at index 0 may share even an unsafe cell. One step
    // on, at index 1, whichever piece arrived second would have captured the other, so that state
    // is refused.
    const Case cases[] = {
        {"a cell that is not safe", onOpen, sameCell(onOpen), false},
        {"a safe cell", onSafe, sameCell(onSafe), true},
        {"seat 2 just out of home onto a start cell that is not safe", onStart2, 0, true, true},
        {"seat 2 one step on from a start cell that is not safe", onStart2 + 1, 1, false, true},
        {"apart", onOpen, sameCell(onOpen) + 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also catches a board on which seat 1 never passes seat 2's start cell, where onStart2 is
        // still -1.
        ASSERT_GE(c.seat1, 0);
        rules::Board b = board;
        // Done before NewGame, so the state carries the changed board into its JSON.
        if (c.startUnsafe) b.safe.Remove(board.path[2][0]);
        State s = rules::NewGame(b, 4);
        s.Place(1, 0, c.seat1);
        s.Place(2, 0, c.seat2);
        std::string why;
        EXPECT_EQ(rules::FromJson(rules::ToJson(s), why).has_value(), c.read) << why;
        if (!c.read) {
            EXPECT_NE(why.find("pieces of two seats share cell"), std::string::npos) << why;
        }
    }
}

TEST(CoreJson, TextThatIsNoObjectIsRefused) {
    std::string why;
    EXPECT_FALSE(rules::FromJson(nlohmann::json::array(), why).has_value());
    EXPECT_EQ(why, "the game state is not a JSON object");
}

// Many seeded games on the core alone: every state between rolls is one the rules can reach.
class CoreRandomGames : public ::testing::TestWithParam<int> {};

TEST_P(CoreRandomGames, EveryRollKeepsTheStateConsistentAndEveryGameEndsRightly) {
    const int seats = GetParam();
    // `failures` is shared by all games of the run, and only the first five are reported, so one
    // fault does not flood the output.
    int failures = 0, ended = 0;
    auto check = [&](bool ok, int game, const char* what) {
        if (!ok && failures++ < 5) ADD_FAILURE() << "game " << game << ": " << what;
    };
    // The 20000 seeds of one seat count do not overlap with another's: two seats use 205150 to
    // 225149, three begin at 305150.
    PlayGames(seats, 20000, 5150 + static_cast<std::uint64_t>(seats) * 100000, [&](int g, const State& s,
                                                                                     const rules::RollRecord& r) {
        check(r.roll.face >= 1 && r.roll.face <= 6, g, "face out of 1..6");
        // A roll that moved nothing must have had nothing movable, unless there is no next seat. A
        // piece that did move must have its bit set in the mask.
        check(r.piece < 0 ? r.movable == 0 || r.next < 0 : ((r.movable >> r.piece) & 1) != 0, g, "movable");
        if (r.piece >= 0) {
            // From home the walk ends on index 0 whatever the face; otherwise a piece at 10 with a
            // 4 must reach 14.
            check(r.move.to == (r.move.from < 0 ? 0 : r.move.from + r.roll.face), g, "walk length");
            for (int i = 0; i < r.move.capturedCount; ++i)
                check(r.move.captured[i].seat != r.seat && !r.move.safeCell, g, "capture");
        }
        // Pieces of two seats share only safe cells.
        std::array<rules::CellSet, 4> seatCells{};
        // Collects the cells from the single pieces and not from the state's own occupied sets,
        // which are checked separately below.
        for (int a = 0; a < seats; ++a)
            for (int k = 0; k < 4; ++k)
                if (s.index[a][k] >= 0) seatCells[a].Add(s.Cell(a, k));
        // Compares each pair of seats once, a whole word of cells at a time: a bit that survives
        // is a cell both seats hold and that is not safe.
        for (int a = 0; a < seats; ++a)
            for (int b = a + 1; b < seats; ++b)
                for (int w = 0; w < 2; ++w)
                    check((seatCells[a].bits[w] & seatCells[b].bits[w] & ~s.board.safe.bits[w]) == 0, g,
                          "two seats on an unsafe cell");
        for (int seat = 0; seat < seats; ++seat) {
            // Works both ways: a finished seat must be listed, and a listed seat must be finished.
            check(rules::AllAtDestination(s, seat) == s.IsWinner(seat), g, "winner list");
            // The cells and occupied sets kept beside the path indices say the same.
            rules::CellSet cells;
            for (int k = 0; k < 4; ++k) {
                const int i = s.index[seat][k];
                // At home the cell is -1; elsewhere it must be the one the seat's path gives for
                // the index.
                check(s.Cell(seat, k) == (i < 0 ? -1 : s.board.path[seat][i]), g, "cell of a piece");
                if (i >= 0) cells.Add(s.board.path[seat][i]);
            }
            // Equality also finds a cell left behind after a piece moved on or was captured.
            check(cells == s.occupied[seat], g, "occupied cells");
        }
        // No next seat is allowed only when the game is over; otherwise the seat named must hold
        // the turn and still be playing.
        if (r.next < 0) {
            ++ended;
            check(rules::IsGameOver(s), g, "ended early");
        } else {
            check(r.next == s.turn && !s.IsWinner(s.turn), g, "next seat");
        }
        // After a failure the current game stops, and each later one stops after its first roll,
        // so a broken run ends quickly.
        return failures == 0;
    });
    // Fails as well when a game reached the roll limit of PlayGames without an end.
    EXPECT_EQ(ended, 20000);
}

INSTANTIATE_TEST_SUITE_P(Core, CoreRandomGames, ::testing::Values(2, 3, 4));

}  // namespace
}  // namespace ludo::testing
