// The simulator's trace: one line per roll taken from the rules engine, replayed here against the
// rules, and one closing line per game.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/simulation.hpp"
#include "rules_fixture.hpp"

namespace ludo::testing {
namespace {

using Json = nlohmann::ordered_json;

// Needs no board of its own: the simulator builds one, and the tests see only its results and
// trace. Position data is read once into memory and shared by the simulations of a test.
class TraceTest : public ::testing::Test {
protected:
    engine::FolderResources folder{LUDO_SOURCE_DIR};
    engine::MemoryResources resources;
    engine::LogSink quiet{[](std::string_view) {}};

    void SetUp() override {
        for (const char* name : {"MovableBoardPositions", "01", "02", "03", "04", "1", "2", "3", "4"})
            resources.texts[std::string(kPositionsFolder) + name] = *folder.Text(std::string(kPositionsFolder) + name);
    }

    // One simulation plays all the games in turn, so the seed fixes the whole series and not each
    // game separately. A null trace plays without writing lines.
    std::vector<app::SimGameResult> Play(PlayerCount count, std::uint64_t seed, int games, std::ostream* trace) {
        app::Simulation sim(count, seed, resources);
        sim.trace = trace;
        std::vector<app::SimGameResult> results;
        for (int g = 0; g < games; ++g) results.push_back(sim.PlayGame());
        return results;
    }
};

// What the rules make of one seat's pieces, replayed from the trace alone.
struct Replay {
    int seats;
    std::vector<PlayerPath> paths;
    std::vector<std::array<int, 4>> at;  // path index by seat and piece
    std::vector<int> winners;
    int sixes = 0;  // sixes since the turn last passed to another seat

    bool AllHome(int s) const { return std::all_of(at[s].begin(), at[s].end(), [](int i) { return i == -1; }); }
    bool Finished(int s) const { return std::all_of(at[s].begin(), at[s].end(), [](int i) { return i == 56; }); }
    // Home pieces need a 6; others need an exact or shorter way to 56. With pieces at {-1, 53, 56,
    // 10} and face 4, only piece 3 qualifies, since 53 + 4 overshoots. Indices come out ascending,
    // as the trace must list them.
    std::vector<int> Movable(int s, int face) const {
        std::vector<int> m;
        for (int k = 0; k < 4; ++k) {
            const int i = at[s][k];
            if (i == -1 ? face == 6 : i != 56 && i + face <= 56) m.push_back(k);
        }
        return m;
    }
    // Turns a seat's own path index into the board cell shared by all seats, so pieces of
    // different seats can be compared. Home has no cell and must not index the path.
    int Cell(int s, int i) const { return i < 0 ? -1 : paths[s].movablePositionIndex[i]; }
};

// The four start cells, 13 apart, and the cell 8 steps past each; no capture happens on them.
bool IsSafe(int g) {
    for (int safe : {0, 8, 13, 21, 26, 34, 39, 47})
        if (g == safe) return true;
    return false;
}

// Keeps its own copy of the game and applies each line only after checking it against the state
// before the roll. Many checks are ASSERTs because once the copy and the trace disagree, later
// lines would only report the same error again.
TEST_F(TraceTest, EveryRollLineFollowsTheRulesAndEachGameCloses) {
    const int seats = 4;
    std::ostringstream trace;
    const auto results = Play(PlayerCount::Four, 3, 40, &trace);

    // The JSON type keeps keys in the order written, so comparing with this list checks the order
    // of fields as well as their names.
    const std::vector<std::string> rollKeys{"game", "roll", "seat", "drawn", "face", "movable",
                                            "piece", "from", "to", "captured", "winners", "next"};
    const std::vector<std::string> endKeys{"game", "end", "rolls", "winners"};
    int forcedSixes = 0, thirdSixes = 0, capturesRollingOn = 0, closings = 0;
    std::istringstream in(trace.str());
    std::string text;
    Replay r{seats, {}, {}, {}, 0};
    for (int s = 0; s < seats; ++s) r.paths.push_back(*LoadPlayerPath(folder, PathResourceName(s + 1)));
    r.at.assign(seats, {-1, -1, -1, -1});
    int game = 0, roll = 0, turn = 0;
    while (std::getline(in, text)) {
        const Json line = Json::parse(text);
        std::vector<std::string> keys;
        for (auto it = line.begin(); it != line.end(); ++it) keys.push_back(it.key());
        SCOPED_TRACE(text);
        if (line.contains("end")) {
            ASSERT_EQ(keys, endKeys);
            EXPECT_EQ(line["game"], game);
            EXPECT_EQ(line["rolls"], roll);
            EXPECT_EQ(line["rolls"], results[game].rolls);
            EXPECT_EQ(line["winners"].get<std::vector<int>>(), r.winners);
            // The game number moves on only after it has picked the matching result above; the
            // pieces, winners and sixes then start afresh.
            ++closings, ++game, roll = 0, turn = 0;
            r.at.assign(seats, {-1, -1, -1, -1});
            r.winners.clear();
            r.sixes = 0;
            continue;
        }
        ASSERT_EQ(keys, rollKeys);
        ASSERT_EQ(line["game"], game);
        ASSERT_EQ(line["roll"], roll++);
        const int seat = line["seat"], drawn = line["drawn"], face = line["face"];
        ASSERT_EQ(seat, turn);

        // The six rules.
        const bool allHome = r.AllHome(seat);
        // A six forced by having all pieces at home counts like a drawn one, so two forced or
        // drawn sixes make the next one the third.
        if (allHome || drawn == 6) ++r.sixes;
        const bool six = allHome || drawn == 6;
        // The count can pass 3: a third six shown as 4 that captures keeps the turn without a
        // reset, and another six must then again show 1 to 5.
        if (six && r.sixes >= 3) {
            EXPECT_GE(face, 1);
            EXPECT_LE(face, 5);
            thirdSixes += drawn == 6;
        } else {
            EXPECT_EQ(face, allHome ? 6 : drawn);
            // Counts only sixes that the rule made out of another draw, so the check at the end
            // proves the rule was exercised.
            forcedSixes += allHome && drawn != 6;
        }

        // The choice and the move.
        const std::vector<int> movable = r.Movable(seat, face);
        ASSERT_EQ(line["movable"].get<std::vector<int>>(), movable);
        std::vector<std::pair<int, int>> captured;
        bool destination = false;
        if (movable.empty()) {
            EXPECT_TRUE(line["piece"].is_null() && line["from"].is_null() && line["to"].is_null());
        } else {
            const int piece = line["piece"];
            ASSERT_NE(std::find(movable.begin(), movable.end(), piece), movable.end());
            const int from = line["from"], to = line["to"];
            EXPECT_EQ(from, r.at[seat][piece]);
            // Leaving home uses up the whole six and lands on index 0; otherwise the face is
            // added, such as 10 + 3 = 13.
            EXPECT_EQ(to, from == -1 ? 0 : from + face);
            r.at[seat][piece] = to;
            destination = to == 56;
            const int cell = r.Cell(seat, to);
            if (from != -1 && !IsSafe(cell))
                for (int s = 0; s < seats; ++s)
                    for (int k = 0; k < 4; ++k)
                        if (s != seat && r.Cell(s, r.at[s][k]) == cell) captured.push_back({s, k});
        }
        // Victims are gathered by seat and then piece, in the order the trace must give, and go
        // home only after the comparison.
        ASSERT_EQ((line["captured"].get<std::vector<std::pair<int, int>>>()), captured);
        for (auto [s, k] : captured) r.at[s][k] = -1;
        // Winners are added once, in finishing order.
        if (r.Finished(seat) && std::find(r.winners.begin(), r.winners.end(), seat) == r.winners.end())
            r.winners.push_back(seat);
        EXPECT_EQ(line["winners"].get<std::vector<int>>(), r.winners);

        // Who rolls next.
        if (static_cast<int>(r.winners.size()) == seats - 1) {
            EXPECT_TRUE(line["next"].is_null());
            continue;
        }
        // Another roll comes from a six that is not the third, from reaching 56, or from a
        // capture. A seat whose last piece has just finished passes the turn even so.
        const bool again = (six && r.sixes < 3) || destination || !captured.empty();
        if (again && !r.Finished(seat)) {
            EXPECT_EQ(line["next"], seat);
            capturesRollingOn += !captured.empty();
        } else {
            r.sixes = 0;
            // Skips finished seats. The loop must end, because at least two seats are still
            // playing whenever the game has not been decided.
            do turn = (turn + 1) % seats;
            while (r.Finished(turn));
            EXPECT_EQ(line["next"], turn);
        }
    }
    EXPECT_EQ(closings, 40);
    // The seeded games hold the cases worth seeing in a trace.
    EXPECT_GT(forcedSixes, 0);
    // These guards fail if a change to the seed or the dice leaves the rare rules unvisited, when
    // the loop above would pass without testing them.
    EXPECT_GT(thirdSixes, 0);
    EXPECT_GT(capturesRollingOn, 0);
}

// Both runs share seed and seat count, so even the times are compared exactly: writing the trace
// must not use a draw or add a step.
TEST_F(TraceTest, TracingChangesNothingInTheGames) {
    std::ostringstream trace;
    const auto traced = Play(PlayerCount::Three, 11, 20, &trace);
    const auto plain = Play(PlayerCount::Three, 11, 20, nullptr);
    ASSERT_EQ(traced.size(), plain.size());
    for (size_t g = 0; g < traced.size(); ++g) {
        EXPECT_EQ(traced[g].winners, plain[g].winners);
        EXPECT_EQ(traced[g].rolls, plain[g].rolls);
        EXPECT_EQ(traced[g].seconds, plain[g].seconds);
        EXPECT_EQ(traced[g].steps, plain[g].steps);
    }
    EXPECT_FALSE(trace.str().empty());
}

}  // namespace
}  // namespace ludo::testing
