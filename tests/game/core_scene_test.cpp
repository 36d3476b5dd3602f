// The rules core and the real scene play the same seeded games: the same trace byte for byte and
// the same length in frames, game by game.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>

#include "app/simulation.hpp"
#include "rules/house_rules.hpp"
#include "rules_fixture.hpp"

namespace ludo::testing {
namespace {

// 300 games per number of seats, in shards that the test runner can run side by side.
constexpr int kShards = 4;
constexpr int kGamesPerShard = 75;
// Both ways of playing start from this seed, and each game's own seed follows from it and the game
// number, so any single game can be repeated alone.
constexpr std::uint64_t kSeed = 2026;

// The index picks a block of game numbers: shard 2 plays games 150 to 224. The blocks do not
// overlap, and the four of them cover 0 to 299.
struct Shard {
    int seats;
    int index;
};

class CoreSceneTest : public ::testing::TestWithParam<Shard> {};

// Plays each game once in the bare rules core and once in the full scene, then compares the
// results. Both read the board from the same texts in memory, so a difference must come from the
// play and not from the data.
TEST_P(CoreSceneTest, BothWaysPlayTheSameGamesRollForRoll) {
    const int seats = GetParam().seats;
    engine::FolderResources folder{LUDO_SOURCE_DIR};
    engine::MemoryResources resources;
    for (const char* name : {"MovableBoardPositions", "01", "02", "03", "04", "1", "2", "3", "4"})
        resources.texts[std::string(kPositionsFolder) + name] = *folder.Text(std::string(kPositionsFolder) + name);
    engine::LogSink quiet([](std::string_view) {});
    std::string why;
    const std::optional<rules::Board> board = app::LoadSimulationBoard(resources, seats, why);
    ASSERT_TRUE(board.has_value()) << why;

    app::CoreSimulation core(*board, seats);
    app::Simulation scene(static_cast<PlayerCount>(seats), kSeed, resources);
    std::ostringstream sceneTrace;
    scene.trace = &sceneTrace;
    int captures = 0;
    for (int g = GetParam().index * kGamesPerShard; g < (GetParam().index + 1) * kGamesPerShard; ++g) {
        std::string coreTrace;
        // The core is handed the finished seed of this game, while the scene was given kSeed when
        // it was built and takes only the game number.
        const app::SimGameResult a = core.PlayGame(engine::GameSeed(kSeed, static_cast<std::uint64_t>(g)), g, &coreTrace);
        // The scene writes to one stream for its whole life. Without this reset, the second game's
        // trace would still begin with the first game's and could not match the core's fresh
        // string.
        sceneTrace.str({});
        const app::SimGameResult b = scene.PlayGame(g);
        // These stop at the first game that differs, since a mismatch there is the one to look
        // into.
        ASSERT_TRUE(a.finished && b.finished) << "game " << g;
        ASSERT_EQ(coreTrace, sceneTrace.str()) << "game " << g;
        EXPECT_EQ(a.frames, b.frames) << "game " << g;
        EXPECT_EQ(a.rolls, b.rolls);
        EXPECT_EQ(a.winners, b.winners);
        EXPECT_EQ(a.lastSeat, b.lastSeat);
        // Adds at most 1 per game, so this counts games with a capture and not the captures
        // themselves.
        captures += coreTrace.find("\"captured\":[[") != std::string::npos;
    }
    // 75 / 2 is 37 in whole numbers, so at least 38 of the shard's games must hold a capture.
    EXPECT_GT(captures, kGamesPerShard / 2);  // the games hold captures worth comparing
}

// Under house rules too: each option alone, and all of them at once, on four seats.
class CoreSceneRulesTest : public ::testing::TestWithParam<rules::Options> {};

// The rules must reach both sides: the core takes them in its constructor, the scene through its
// field before the first game. If only one side had them, the traces would part.
TEST_P(CoreSceneRulesTest, BothWaysPlayTheSameGamesUnderTheRules) {
    constexpr int seats = 4;
    engine::FolderResources folder{LUDO_SOURCE_DIR};
    engine::MemoryResources resources;
    for (const char* name : {"MovableBoardPositions", "01", "02", "03", "04", "1", "2", "3", "4"})
        resources.texts[std::string(kPositionsFolder) + name] = *folder.Text(std::string(kPositionsFolder) + name);
    engine::LogSink quiet([](std::string_view) {});
    std::string why;
    const std::optional<rules::Board> board = app::LoadSimulationBoard(resources, seats, why);
    ASSERT_TRUE(board.has_value()) << why;
    app::CoreSimulation core(*board, seats, GetParam());
    app::Simulation scene(static_cast<PlayerCount>(seats), kSeed, resources);
    scene.rules = GetParam();
    std::ostringstream sceneTrace;
    scene.trace = &sceneTrace;
    for (int g = 0; g < 6; ++g) {
        std::string coreTrace;
        const app::SimGameResult a = core.PlayGame(engine::GameSeed(kSeed, static_cast<std::uint64_t>(g)), g, &coreTrace);
        sceneTrace.str({});
        const app::SimGameResult b = scene.PlayGame(g);
        ASSERT_TRUE(a.finished && b.finished) << "game " << g;
        ASSERT_EQ(coreTrace, sceneTrace.str()) << "game " << g;
        EXPECT_EQ(a.frames, b.frames) << "game " << g;
        EXPECT_EQ(a.winners, b.winners);
    }
}

// Entries 0 to 5 each change one field of the default rules. The last is filled by position, so it
// depends on the order in which Options declares its fields.
std::vector<rules::Options> EachOption() {
    std::vector<rules::Options> all(7);
    all[0].leaveOnOne = true;
    all[1].captureRollsAgain = false;
    all[2].safeCells = false;
    all[3].exactEnd = false;
    all[4].threeSixesLoseTurn = true;
    all[5].quick = 2;
    all[6] = {true, false, false, false, true, 4};
    return all;
}

INSTANTIATE_TEST_SUITE_P(Rules, CoreSceneRulesTest, ::testing::ValuesIn(EachOption()), [](const auto& info) {
    std::string name = rules::RulesName(info.param);
    // Test names may hold only letters, digits and underscores, so other characters are replaced.
    // The names must still differ from each other afterwards, or the suite cannot be registered.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// Three seat counts times four shards gives twelve separate tests, with names such as
// "3SeatsShard2".
std::vector<Shard> AllShards() {
    std::vector<Shard> shards;
    for (int seats : {2, 3, 4})
        for (int i = 0; i < kShards; ++i) shards.push_back({seats, i});
    return shards;
}

INSTANTIATE_TEST_SUITE_P(Seats, CoreSceneTest, ::testing::ValuesIn(AllShards()), [](const auto& info) {
    return std::to_string(info.param.seats) + "SeatsShard" + std::to_string(info.param.index);
});

}  // namespace
}  // namespace ludo::testing
