// Seeded games played by the bot's choices on every seat, checked after every frame step.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "app/simulation.hpp"
#include "rules_fixture.hpp"

namespace ludo::testing {
namespace {

// 400 games per number of seats through the scene (the rules core alone plays many more), in
// shards that the test runner can run side by side.
constexpr int kShards = 2;
// Whole-number division: kShards has to divide 400, or games are lost. Three shards would play 133
// each, 399 in all.
constexpr int kGamesPerShard = 400 / kShards;

// One test instance: a number of seats and the shard's place among those with that number.
struct Shard {
    PlayerCount count;
    int index;
};

class RandomGamesTest : public ::testing::TestWithParam<Shard> {};

// Plays the shard's games through two hooks: afterStep checks the board on every step, atEnd
// checks the ranking once a game is over. Both report through check, whose failure count also ends
// the loop.
TEST_P(RandomGamesTest, EveryStepKeepsTheBoardConsistentAndEveryGameEndsRightly) {
    const int seats = static_cast<int>(GetParam().count);
    engine::FolderResources folder{LUDO_SOURCE_DIR};
    engine::MemoryResources resources;
    std::vector<PlayerPath> paths;
    // Filled in seat order, so that a piece's playerID can index it directly; CornerOf turns the
    // seat into the corner whose path it walks.
    for (int s = 0; s < seats; ++s) paths.push_back(*LoadPlayerPath(folder, PathResourceName(CornerOf(s, seats))));
    // Copied into memory once, so the simulation takes its texts from there and not from the
    // folder.
    for (const char* name : {"MovableBoardPositions", "01", "02", "03", "04", "1", "2", "3", "4"})
        resources.texts[std::string(kPositionsFolder) + name] = *folder.Text(std::string(kPositionsFolder) + name);
    engine::LogSink quiet([](std::string_view) {});

    // The seed is offset by 100 times the seats plus the shard, for example 301 for shard 1 of
    // three seats, so each shard plays its own games and repeats them on every run.
    app::Simulation sim(GetParam().count, 20260101 + 100 * static_cast<std::uint64_t>(seats) + GetParam().index,
                        resources);
    std::vector<GamePiece*> pieces;
    int failures = 0;  // stop a broken run early instead of flooding the output
    // The message is built only for a failure: the check runs on every piece at every step.
    auto check = [&](bool ok, auto&& what) {
        // Only the first five failures are printed, but later ones are still counted.
        if (!ok && failures++ < 5) ADD_FAILURE() << "game " << sim.GamesPlayed() - 1 << ": " << what();
    };
    sim.afterStep = [&] {
        const GameLogic& logic = *sim.board().gameLogic;
        // Looked up on the first step of a game and kept until its end, to spare a search on every
        // step.
        if (pieces.empty())
            for (auto* obj : logic.GlobalPieces()) pieces.push_back(obj->GetComponentInChildren<GamePiece>());
        for (GamePiece* p : pieces) {
            const int i = p->currentIndex, g = p->currentGlobalIndex;
            check(i >= -1 && i <= 56, [&] { return "path index " + std::to_string(i); });
            // Must come before the next check, which uses the index to read the seat's path.
            if (i < -1 || i > 56) continue;
            // At home both indices are -1; anywhere else the global cell must be the one the
            // seat's own path gives for that index.
            check(i == -1 ? g == -1 : g == paths[p->playerID].movablePositionIndex[i], [&] {
                return "piece " + std::to_string(p->playerID) + std::to_string(p->pieceID) + " at index " +
                       std::to_string(i) + " on cell " + std::to_string(g);
            });
        }
        check(logic.TurnIndex() >= 0 && logic.TurnIndex() < seats, [] { return "turn index"; });
        // Starts at 1 because seat 0 is the user's. Corners count from one and diceComponents from
        // zero, hence the - 1.
        for (int s = 1; s < seats; ++s)
            check(!sim.board().diceComponents[CornerOf(s, seats) - 1]->diceCollider->enabled,
                  [] { return "a bot's die tappable"; });
    };
    sim.atEnd = [&] {
        const GameLogic& logic = *sim.board().gameLogic;
        const std::vector<int>& winners = logic.WinnerIndexList();
        // The last seat left is never ranked: four seats give three winners.
        check(static_cast<int>(winners.size()) == seats - 1, [&] { return "winners " + std::to_string(winners.size()); });
        // A set drops duplicates, so a smaller size means that some seat is listed twice.
        check(std::set<int>(winners.begin(), winners.end()).size() == winners.size(), [] { return "a seat ranked twice"; });
        for (int s = 0; s < seats; ++s) {
            int home = 0;
            // Adds one for each piece of this seat that stands on 56.
            for (GamePiece* p : pieces) home += p->playerID == s && p->currentIndex == 56;
            const bool won = std::find(winners.begin(), winners.end(), s) != winners.end();
            // Checked both ways: a ranked seat has all four pieces home, and an unranked one has
            // fewer.
            check(won ? home == 4 : home < 4,
                  [&] { return "seat " + std::to_string(s) + " has " + std::to_string(home) + " home"; });
        }
        check(sim.scene().scheduler().CountOwnedBy(&logic) == 0, [] { return "a routine pending at the end"; });
        // The next game looks its pieces up afresh instead of using pointers from this one.
        pieces.clear();
    };

    for (int g = 0; g < kGamesPerShard && failures == 0; ++g) {
        const app::SimGameResult r = sim.PlayGame();
        // A game that does not finish stops the test here, since the counts below only mean
        // something after a full game.
        ASSERT_TRUE(r.finished) << "game " << g << " stopped after " << r.steps << " steps";
        // Stricter than the check in atEnd: here nothing at all may be scheduled, whoever owns it.
        EXPECT_EQ(sim.scene().scheduler().Count(), 0);
        EXPECT_EQ(sim.scene().tweens().Count(), 0);
    }
}

// Three seat counts times kShards, so six instances.
std::vector<Shard> AllShards() {
    std::vector<Shard> shards;
    for (PlayerCount c : {PlayerCount::Two, PlayerCount::Three, PlayerCount::Four})
        for (int i = 0; i < kShards; ++i) shards.push_back({c, i});
    return shards;
}

// Names such as 3SeatsShard1 keep the instances apart, so the runner can pick or run each by
// itself.
INSTANTIATE_TEST_SUITE_P(Seats, RandomGamesTest, ::testing::ValuesIn(AllShards()), [](const auto& info) {
    return std::to_string(static_cast<int>(info.param.count)) + "SeatsShard" + std::to_string(info.param.index);
});

}  // namespace
}  // namespace ludo::testing
