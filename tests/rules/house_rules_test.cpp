// The house rules on the core: one row per rule change (the same situation with the classic rule and
// with the option), random games under every combination of options, and the rules by name.
#include <gtest/gtest.h>

#include <deque>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/devices.hpp"
#include "rules/bot_level.hpp"
#include "rules/core.hpp"
#include "rules/house_rules.hpp"
#include "rules/shipped_board.hpp"

namespace ludo::testing {
namespace {

using rules::Options;
using rules::State;

rules::Board Board(int seats) { return test::ShippedBoard(seats).value(); }

// Returns the default options with a single field replaced. The default is the classic game, so a
// table row built from this differs from its classic run in that one rule.
Options Only(bool Options::*flag, bool value) {
    Options o;
    o.*flag = value;
    return o;
}
// Sets only how many pieces home end a quick game. These tests use 4 and 2, while 0 in that field
// means a game that is not quick; 3 is refused by the readers tested below.
Options Quick(int pieces) {
    Options o;
    o.quick = static_cast<std::int8_t>(pieces);
    return o;
}

// The path index of `seat` that stands on the cell seat 0 reaches at `index0`.
int IndexOnto(const rules::Board& b, int seat, int index0) {
    // The search stops before the centre, so only cells short of the destination can match.
    for (int i = 0; i < rules::kDestination; ++i)
        if (b.path[seat][i] == b.path[0][index0]) return i;
    // No match gives -2 and not -1, because -1 is the index of a piece at home and would look like
    // a valid place.
    return -2;
}

// One run of a row, used both ways: as the expectation, where draws also scripts the random
// numbers, and as what Play measured, where draws stays empty and is not compared. In movable, bit
// k stands for piece k, so 0b1000 lets only piece 3 move.
struct Outcome {
    std::vector<int> draws;  // the drawn number, then 1..5 for a third six that becomes one
    int face;
    std::uint8_t movable;
    int to;         // where the moved piece stops; -2: it may not move
    int captured;
    bool again;     // the seat rolls again after the roll and the move
    int winners;
    bool over;
};

// One situation played twice, with an expected outcome for each run. An entry such as 114 for seat
// 1 puts its piece on the cell that seat 0 calls index 14, which sets up a capture without knowing
// seat 1's own numbering. The sixes field is the count before the roll, so 2 makes the next six
// the third.
struct OptionCase {
    const char* name;
    Options rules;  // the option of the row; the other run is the classic game
    int seats;
    std::vector<std::array<int, 4>> pieces;  // path indices per seat; 100 + i: onto seat 0's index i
    int sixes;
    int piece;  // seat 0's piece moved, -1: none
    Outcome classic, option;
};

// The leading :: is needed: inside ludo::testing, a bare testing would name this namespace and not
// gtest's.
class OptionTable : public ::testing::TestWithParam<OptionCase> {};

// Sets up the row's position, then takes seat 0 through one turn in the core's order: Roll,
// Movable, ApplyMove, FinishTurn. Random numbers come from want.draws, so the rules must ask for
// exactly as many as the row lists.
Outcome Play(const OptionCase& c, const Options& rules, const Outcome& want) {
    const rules::Board b = Board(c.seats);
    State s = rules::NewGame(b, c.seats, rules);
    // All four pieces of each listed seat are placed, because a quick game starts with a piece
    // already out. A seat left off the list would keep its starting position.
    for (size_t seat = 0; seat < c.pieces.size(); ++seat)
        for (int k = 0; k < 4; ++k) {
            const int i = c.pieces[seat][k];
            s.Place(static_cast<int>(seat), k, i >= 100 ? IndexOnto(b, static_cast<int>(seat), i - 100) : i);
        }
    s.sixes = static_cast<std::int16_t>(c.sixes);
    std::deque<int> draws(want.draws.begin(), want.draws.end());
    auto draw = [&draws](int lo, int hi) {
        // An unexpected draw is reported but still answered with lo, a value in range, so the turn
        // can finish. EXPECT is used because gtest's ASSERT macros return nothing and cannot stand
        // in a lambda that returns a number.
        EXPECT_FALSE(draws.empty()) << "a number drawn that the row did not expect";
        const int v = draws.empty() ? lo : draws.front();
        if (!draws.empty()) draws.pop_front();
        EXPECT_TRUE(v >= lo && v <= hi) << v << " drawn for " << lo << ".." << hi;
        return v;
    };
    // Zeroed so that a turn without a move reports no capture and no end of the game, as the rows
    // for such turns expect.
    Outcome got{};
    got.face = rules::Roll(s, 0, draw).face;
    // Checked straight after Roll, since the roll is what uses up the script. In the classic
    // third-six row, {6, 3} must both be taken; with the option the 6 alone must do.
    EXPECT_TRUE(draws.empty()) << "numbers left undrawn";
    got.movable = rules::Movable(s, 0, got.face);
    got.to = -2;
    // The test for -1 comes first, as a shift by a negative count is undefined. A piece that may
    // not move is never handed to ApplyMove, and its row expects to as -2.
    if (c.piece >= 0 && ((got.movable >> c.piece) & 1)) {
        const rules::MoveResult m = rules::ApplyMove(s, 0, c.piece);
        got.to = m.to;
        got.captured = m.capturedCount;
        got.over = rules::FinishTurn(s, 0).gameOver;
    }
    got.again = s.rollAgain;
    got.winners = s.winnerCount;
    // Holds for both runs: in the classic star row two seats end on one cell, which is allowed
    // there and must not be reported.
    EXPECT_EQ(rules::CellNoGameShares(s), -1);
    return got;
}

// Runs the row with default options, then with its own, each against its own outcome. The script
// goes in with the outcome because a rule can change how many numbers are drawn.
TEST_P(OptionTable, TheOptionChangesOnlyItsRule) {
    const OptionCase& c = GetParam();
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "with the option" : "classic");
        const Outcome& want = on ? c.option : c.classic;
        const Outcome got = Play(c, on ? c.rules : Options{}, want);
        EXPECT_EQ(got.face, want.face);
        EXPECT_EQ(got.movable, want.movable);
        EXPECT_EQ(got.to, want.to);
        EXPECT_EQ(got.captured, want.captured);
        EXPECT_EQ(got.again, want.again);
        EXPECT_EQ(got.winners, want.winners);
        EXPECT_EQ(got.over, want.over);
    }
}

// Seat 0's path index 14 is a plain cell of the shared track and 8 a star (checked below).
const Options kLeaveOnOne = Only(&Options::leaveOnOne, true);
// Rows whose two outcomes are equal show where an option must change nothing. In the others, take
// a piece on 53 with a 5: 58 is past 56, so the classic game allows no move, while without the
// exact end it stops on 56, brings the fourth piece home and ends a two-seat game. A drawn 1 with
// every piece at home is played as a 6 in the classic game, but stays 1 with leaveOnOne. The
// lambda uses the row's name as the test name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    HouseRules, OptionTable,
    ::testing::Values(
        OptionCase{"LeaveOnOne_OneBringsAPieceOut", kLeaveOnOne, 2, {{-1, -1, -1, 10}, {20, -1, -1, -1}}, 0, 0,
                   {{1}, 1, 0b1000, -2, 0, false, 0, false}, {{1}, 1, 0b1111, 0, 0, false, 0, false}},
        OptionCase{"LeaveOnOne_AllAtHomeKeepTheirOne", kLeaveOnOne, 2, {{-1, -1, -1, -1}, {20, -1, -1, -1}}, 0, 2,
                   {{1}, 6, 0b1111, 0, 0, true, 0, false}, {{1}, 1, 0b1111, 0, 0, false, 0, false}},
        OptionCase{"LeaveOnOne_FiveStillDoesNot", kLeaveOnOne, 2, {{-1, -1, -1, 10}, {20, -1, -1, -1}}, 0, 0,
                   {{5}, 5, 0b1000, -2, 0, false, 0, false}, {{5}, 5, 0b1000, -2, 0, false, 0, false}},
        OptionCase{"NoCaptureRoll_CaptureEndsTheTurn", Only(&Options::captureRollsAgain, false), 2,
                   {{10, -1, -1, -1}, {114, -1, -1, -1}}, 0, 0,
                   {{4}, 4, 0b0001, 14, 1, true, 0, false}, {{4}, 4, 0b0001, 14, 1, false, 0, false}},
        OptionCase{"NoCaptureRoll_SixStillRollsAgain", Only(&Options::captureRollsAgain, false), 2,
                   {{8, -1, -1, -1}, {114, -1, -1, -1}}, 0, 0,
                   {{6}, 6, 0b1111, 14, 1, true, 0, false}, {{6}, 6, 0b1111, 14, 1, true, 0, false}},
        OptionCase{"NoSafeCells_AStarCaptures", Only(&Options::safeCells, false), 2,
                   {{5, -1, -1, -1}, {108, -1, -1, -1}}, 0, 0,
                   {{3}, 3, 0b0001, 8, 0, false, 0, false}, {{3}, 3, 0b0001, 8, 1, true, 0, false}},
        OptionCase{"NoSafeCells_APlainCellStillCaptures", Only(&Options::safeCells, false), 2,
                   {{10, -1, -1, -1}, {114, -1, -1, -1}}, 0, 0,
                   {{4}, 4, 0b0001, 14, 1, true, 0, false}, {{4}, 4, 0b0001, 14, 1, true, 0, false}},
        OptionCase{"NoExactEnd_ALongerRollStopsAtTheCentre", Only(&Options::exactEnd, false), 2,
                   {{53, 56, 56, 56}, {20, -1, -1, -1}}, 0, 0,
                   {{5}, 5, 0b0000, -2, 0, false, 0, false}, {{5}, 5, 0b0001, 56, 0, true, 1, true}},
        OptionCase{"NoExactEnd_AnExactRollAsBefore", Only(&Options::exactEnd, false), 2,
                   {{53, -1, -1, -1}, {20, -1, -1, -1}}, 0, 0,
                   {{3}, 3, 0b0001, 56, 0, true, 0, false}, {{3}, 3, 0b0001, 56, 0, true, 0, false}},
        OptionCase{"ThreeSixesLose_TheThirdSixMovesNothing", Only(&Options::threeSixesLoseTurn, true), 2,
                   {{10, -1, -1, -1}, {40, -1, -1, -1}}, 2, 0,
                   {{6, 3}, 3, 0b0001, 13, 0, false, 0, false}, {{6}, 6, 0b0000, -2, 0, false, 0, false}},
        OptionCase{"ThreeSixesLose_TheSecondSixRollsAgain", Only(&Options::threeSixesLoseTurn, true), 2,
                   {{10, -1, -1, -1}, {40, -1, -1, -1}}, 1, 0,
                   {{6}, 6, 0b1111, 16, 0, true, 0, false}, {{6}, 6, 0b1111, 16, 0, true, 0, false}},
        OptionCase{"QuickAllFour_TheFirstHomeEndsTheGame", Quick(4), 4,
                   {{56, 56, 56, 50}, {10, -1, -1, -1}, {20, 3, -1, -1}, {5, -1, -1, -1}}, 0, 3,
                   {{6}, 6, 0b1000, 56, 0, true, 1, false}, {{6}, 6, 0b1000, 56, 0, true, 3, true}},
        OptionCase{"QuickFirstTwo_TwoHomeEndTheGame", Quick(2), 3,
                   {{56, 50, -1, -1}, {10, -1, -1, -1}, {20, -1, -1, -1}}, 0, 1,
                   {{6}, 6, 0b1110, 56, 0, true, 0, false}, {{6}, 6, 0b1110, 56, 0, true, 2, true}},
        OptionCase{"QuickFirstTwo_OneHomeIsNotEnough", Quick(2), 3,
                   {{40, 50, -1, -1}, {10, -1, -1, -1}, {20, -1, -1, -1}}, 0, 1,
                   {{6}, 6, 0b1111, 56, 0, true, 0, false}, {{6}, 6, 0b1111, 56, 0, true, 0, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// Ties the table to the shipped board: if the cells at 8 or 14 changed kind, the star and capture
// rows would no longer test what their names say.
TEST(HouseRulesBoard, TheRowsStandOnTheCellsTheyName) {
    const rules::Board b = Board(2);
    EXPECT_TRUE(b.safe.Has(b.path[0][8])) << "index 8 is a star";
    EXPECT_FALSE(b.safe.Has(b.path[0][14])) << "index 14 is a plain cell";
    // At least 1 means that seat 1 does pass this cell, since a failed search gives -2, and that
    // it is not seat 1's own index 0.
    EXPECT_GE(IndexOnto(b, 1, 14), 1);
    EXPECT_GE(IndexOnto(b, 1, 8), 1);
}

TEST(QuickGame, StartsWithAPieceOutAndRanksTheRestByTheirWalk) {
    State s = rules::NewGame(Board(4), 4, Quick(4));
    for (int seat = 0; seat < 4; ++seat) {
        EXPECT_EQ(s.index[seat][0], 0);
        EXPECT_FALSE(rules::AllAtHome(s, seat));
    }
    s.PlaceSeat(0, {56, 56, 56, 50});
    s.PlaceSeat(1, {10, 2, -1, -1});  // walked 11 + 3
    s.PlaceSeat(2, {20, -1, -1, -1});  // 21
    s.PlaceSeat(3, {13, -1, -1, -1});  // 14, the same as seat 1, which comes first
    // Set by hand in place of a roll, as ApplyMove is given no number. Piece 3 goes from 50 to 56,
    // which is seat 0's fourth piece home.
    s.face = 6;
    rules::ApplyMove(s, 0, 3);
    const rules::FinishResult f = rules::FinishTurn(s, 0);
    EXPECT_TRUE(f.gameOver);
    // Fatal, because the next check reads three entries of winners.
    ASSERT_EQ(s.winnerCount, 3);
    EXPECT_EQ(std::vector<int>(s.winners.begin(), s.winners.begin() + 3), (std::vector<int>{0, 2, 1}));
    // The last seat gets no rank: a finished game of four has three winners.
    EXPECT_FALSE(s.IsWinner(3));
}

// Every combination of the options.
std::vector<Options> AllOptions() {
    std::vector<Options> all;
    // 32 settings of the five switches times three quick values give 96 combinations. Their order
    // is fixed, and the random games below take their seeds from it.
    for (int bits = 0; bits < 32; ++bits)
        for (int quick : {0, 4, 2}) {
            Options o;
            // Any nonzero result counts as true. Zero bits is not the classic game, because three
            // of these rules are on by default: classic is bits 14 (2 + 4 + 8) with quick 0.
            o.leaveOnOne = bits & 1, o.captureRollsAgain = bits & 2, o.safeCells = bits & 4, o.exactEnd = bits & 8;
            o.threeSixesLoseTurn = bits & 16, o.quick = static_cast<std::int8_t>(quick);
            all.push_back(o);
        }
    return all;
}

// Plays one seeded game per combination and seat count, 288 in all, checking the rules after every
// roll and the ranking at the end.
TEST(HouseRulesGames, EveryCombinationKeepsItsInvariantsReadsBackAndEnds) {
    // Shared by all games. At the fifth failure the rolling stops, and the first game left
    // unfinished by that ends the test at the ASSERT on IsGameOver.
    int failures = 0;
    for (int seats = 2; seats <= 4; ++seats) {
        const rules::Board board = Board(seats);
        int combo = 0;
        for (const Options& o : AllOptions()) {
            ++combo;
            const std::string name = rules::RulesName(o) + ", " + std::to_string(seats) + " seats";
            // Combinations count from 1 to 96, so the seeds for two seats are 2001 to 2096 and no
            // two games share one.
            engine::SeededRandom random(static_cast<std::uint64_t>(seats * 1000 + combo));
            auto draw = [&random](int lo, int hi) { return random.Uniform(lo, hi); };
            // The levels take turns by seat, Hard only in the smaller games (its look-ahead is slow here).
            auto choose = [&](const State& st, int seat, int face, std::uint8_t movable) {
                // Seat 2 is Hard in every eighth combination and Normal otherwise; seats 0 and 3
                // are always Normal. A two-seat game therefore has no Hard seat.
                const BotLevel level = seat == 1 ? BotLevel::Easy
                                       : seat == 2 && (combo % 8 == 0) ? BotLevel::Hard
                                                                       : BotLevel::Normal;
                return rules::LevelChoice(level, st, seat, face, movable, static_cast<std::uint64_t>(combo));
            };
            State s = rules::NewGame(board, seats, o);
            int rolls = 0;
            while (!rules::IsGameOver(s) && rolls < 20000 && failures < 5) {
                // Copied before the roll, since PlayRoll changes s and the checks need where the
                // pieces stood and how many sixes had come before.
                const State before = s;
                const rules::RollRecord r = rules::PlayRoll(s, draw, choose);
                ++rolls;
                auto fail = [&](const std::string& what) {
                    ++failures;
                    ADD_FAILURE() << name << ", roll " << rolls << ": " << what;
                };
                if (r.roll.face < 1 || r.roll.face > 6) fail("face " + std::to_string(r.roll.face));
                if (rules::CellNoGameShares(s) >= 0) fail("two seats share a plain cell");
                for (int k = 0; k < 4; ++k) {
                    const int i = before.index[r.seat][k];
                    const bool may = ((r.movable >> k) & 1) != 0;
                    // Uses the face as played, not the number drawn, so a 1 that the classic game
                    // turns into a 6 rightly lets a piece out.
                    if (may && i == rules::kAtHome && r.roll.face != 6 && !(o.leaveOnOne && r.roll.face == 1))
                        fail("a piece left home on a " + std::to_string(r.roll.face));
                    if (may && o.exactEnd && i + r.roll.face > rules::kDestination) fail("a piece moved past the centre");
                }
                // Looks at the drawn number, because a classic third six is played as another
                // face. With two sixes before it, a third must leave nothing movable and pass the
                // turn.
                if (o.threeSixesLoseTurn && before.sixes == 2 && r.roll.drawn == 6 && (r.movable != 0 || r.next == r.seat))
                    fail("a third six kept the turn");
                // A six or a piece reaching the centre earns another roll by itself, so those
                // moves are left out and only the capture could explain the seat keeping the turn.
                if (r.piece >= 0 && r.move.capturedCount > 0 && !o.captureRollsAgain && !r.move.reachedDestination &&
                    r.roll.face != 6 && r.next == r.seat)
                    fail("a capture earned a roll");
                if (r.piece >= 0 && !o.safeCells && r.move.safeCell) fail("a safe cell in a game without them");
                std::string why;
                // Done after every roll, so positions in mid-game and the finished one all make
                // the round trip.
                const std::optional<State> back = rules::FromJson(rules::ToJson(s), why);
                if (!back || !(*back == s)) fail("the state does not read back: " + why);
            }
            ASSERT_TRUE(rules::IsGameOver(s)) << name << " did not end in " << rolls << " rolls";
            ASSERT_EQ(s.winnerCount, seats - 1) << name;
            // The set drops repeats, so a seat ranked twice makes it smaller than seats - 1. Only
            // the first winnerCount entries of winners are read.
            std::set<int> ranked(s.winners.begin(), s.winners.begin() + s.winnerCount);
            EXPECT_EQ(static_cast<int>(ranked.size()), seats - 1) << name << ": a seat ranked twice";
            EXPECT_TRUE(rules::HasFinished(s, s.winners[0])) << name;
            if (o.quick != 0) {
                // After the first, the seats follow by how far they walked, the last seat least.
                int last = 0;
                while (s.IsWinner(last)) ++last;
                // Starts at 1 because the first winner is ranked for finishing, not for its walk.
                for (int w = 1; w < s.winnerCount; ++w) {
                    EXPECT_FALSE(rules::HasFinished(s, s.winners[w])) << name;
                    // The first winner is not compared by distance, as it may have walked less:
                    // with quick 2, pieces on 56, 56, -1, -1 win against 50, 50, 50, -1.
                    if (w >= 2) {
                        EXPECT_GE(rules::Walked(s, s.winners[w - 1]), rules::Walked(s, s.winners[w])) << name;
                    }
                    EXPECT_GE(rules::Walked(s, s.winners[w]), rules::Walked(s, last)) << name;
                }
            }
        }
    }
}

// The list includes the classic game too, so this also shows that a state saved without rules
// reads back as the default options.
TEST(HouseRulesJson, AClassicStateHasNoRulesAndEveryOtherCarriesThem) {
    State s = rules::NewGame(Board(2), 2);
    EXPECT_FALSE(rules::ToJson(s).contains("rules"));
    for (const Options& o : AllOptions()) {
        s = rules::NewGame(Board(3), 3, o);
        std::string why;
        const std::optional<State> back = rules::FromJson(rules::ToJson(s), why);
        ASSERT_TRUE(back) << why;
        EXPECT_TRUE(back->rules == o) << rules::RulesName(o);
    }
}

TEST(HouseRulesJson, BadRulesAndImpossibleQuickEndingsAreRefused) {
    // A readable state to start from, so each refusal below comes from the one thing changed in a
    // fresh copy.
    const nlohmann::json good = rules::ToJson(rules::NewGame(Board(2), 2, Quick(2)));
    struct Bad {
        const char* what;
        nlohmann::json rules;
    };
    for (const Bad& b : {Bad{"a list", nlohmann::json::array()}, Bad{"unknown", {{"doubleSix", true}}},
                         Bad{"a number", {{"safeCells", 1}}}, Bad{"quick 3", {{"quick", 3}}}}) {
        nlohmann::json j = good;
        j["rules"] = b.rules;
        std::string why;
        EXPECT_FALSE(rules::FromJson(j, why)) << b.what;
        EXPECT_FALSE(why.empty()) << b.what;
    }
    // Two pieces home end a quick game of two: such a seat is its first winner, ranking the others.
    nlohmann::json j = good;
    // Seat 0 now meets the ending of quick 2, but winners is still empty, so the state contradicts
    // itself until seat 0 is ranked first. Naming seat 1 fails because it has not finished.
    j["pieces"][0] = {56, 56, 3, -1};
    std::string why;
    EXPECT_FALSE(rules::FromJson(j, why)) << "a seat home but unranked";
    j["winners"] = {0};
    EXPECT_TRUE(rules::FromJson(j, why)) << why;
    j["winners"] = {1};
    EXPECT_FALSE(rules::FromJson(j, why)) << "the wrong seat first";
}

// For this to hold, all 96 combinations need names that differ; two sharing one would read back as
// the same options.
TEST(HouseRulesNames, EveryCombinationReadsBackFromItsName) {
    for (const Options& o : AllOptions()) {
        std::string why;
        const std::optional<Options> back = rules::ParseRules(rules::RulesName(o), why);
        ASSERT_TRUE(back) << rules::RulesName(o) << ": " << why;
        EXPECT_TRUE(*back == o) << rules::RulesName(o);
    }
    EXPECT_EQ(rules::RulesName(Options{}), "classic");
    EXPECT_EQ(rules::RulesName(rules::PresetRules(rules::Preset::Family)), "family");
}

// The same demand on the number form: each combination needs its own number, with 0 for the
// classic game. Numbers outside those must be refused, not read as some nearby set of rules.
TEST(HouseRulesNames, ThePreferencesNumberReadsBackAndRefusesWhatIsNoRules) {
    for (const Options& o : AllOptions()) {
        const std::optional<Options> back = rules::RulesFromBits(rules::RulesBits(o));
        ASSERT_TRUE(back) << rules::RulesName(o);
        EXPECT_TRUE(*back == o) << rules::RulesName(o);
    }
    EXPECT_EQ(rules::RulesBits(Options{}), 0);
    for (int bad : {-1, 96, 127, 128, 1 << 20}) EXPECT_FALSE(rules::RulesFromBits(bad)) << bad;
}

// A preset may come only first, and the pairs after it change it: "quick,quick=2" starts with 4
// and ends with 2. Pairs without a preset start from the classic rules. Empty text, an unknown
// word, a bad value and a key without a value are refused with a reason.
TEST(HouseRulesNames, PresetsPairsAndMistakes) {
    struct Case {
        const char* text;
        bool ok;
        Options want;
    };
    Options quickTwo = Quick(2), loose;
    loose.leaveOnOne = true, loose.safeCells = false;
    Options family = rules::PresetRules(rules::Preset::Family);
    family.threeSixesLoseTurn = true;
    for (const Case& c : {Case{"classic", true, {}}, Case{"quick", true, Quick(4)}, Case{"quick,quick=2", true, quickTwo},
                          Case{"leave-on-one=on,safe-cells=off", true, loose},
                          Case{"family,three-sixes-lose=yes", true, family}, Case{"", false, {}}, Case{"fast", false, {}},
                          Case{"quick=3", false, {}}, Case{"safe-cells=maybe", false, {}},
                          Case{"leave-on-one=on,family", false, {}}, Case{"capture-roll", false, {}}}) {
        std::string why;
        const std::optional<Options> o = rules::ParseRules(c.text, why);
        EXPECT_EQ(o.has_value(), c.ok) << c.text;
        // Options are compared only when they were both expected and given, so a wrongly accepted
        // text fails once, at the check above.
        if (o && c.ok) {
            EXPECT_TRUE(*o == c.want) << c.text;
        }
        if (!c.ok) {
            EXPECT_FALSE(why.empty()) << c.text;
        }
    }
}

}  // namespace
}  // namespace ludo::testing
