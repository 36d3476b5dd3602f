// The one check of position data that every use goes through: the board, the path-check scene.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/commands.hpp"
#include "board_data/positions.hpp"
#include "engine/devices.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"

namespace ludo {
namespace {

// The shipped files, with reads counted by name.
class CountingResources : public engine::IResources {
public:
    // Loads nine texts, the board cells plus a home and a path for each of four colours. They come
    // through a separate FolderResources, so these reads aren't counted. The optional is
    // dereferenced unchecked, so each shipped file must exist.
    CountingResources() {
        engine::FolderResources shipped(LUDO_SOURCE_DIR);
        std::vector<std::string> names{kMovableBoardPositions};
        for (int c = 1; c <= 4; ++c) names.insert(names.end(), {HomeResourceName(c), PathResourceName(c)});
        for (const auto& n : names) texts[kPositionsFolder + n] = *shipped.Text(kPositionsFolder + n);
    }
    // Counts the request before looking the name up, so a missing resource counts as read too. The
    // method is const, which is why `reads` is mutable.
    std::optional<std::string> Text(const std::string& name) const override {
        ++reads[name];
        auto it = texts.find(name);
        if (it == texts.end()) return std::nullopt;
        return it->second;
    }
    std::map<std::string, std::string> texts;
    mutable std::map<std::string, int> reads;
};

// With entry at 0 or above the path counts up from 0, so PathOf(3) holds [0,1,2]. A negative entry
// is repeated in every place instead: PathOf(57, -1) has the right length and fails on its cells
// alone.
std::string PathOf(int length, int entry = 0) {
    std::string s = R"({"movablePositionIndex":[)";
    for (int i = 0; i < length; ++i) s += (i ? "," : "") + std::to_string(entry >= 0 ? i : entry);
    return s + "]}";
}

TEST(BoardPositions, RecordsThatParseButCannotBePlayedOnAreRefused) {
    struct Case {
        const char* label;
        std::string resource;
        std::string text;
        std::string line;
    };
    // Each damaged resource belongs to colour 1 or 3, the two that are loaded below, or is the
    // shared cell list. In TooFewCells the list itself parses, and the refusal names path 1, the
    // first whose entries don't fit a board of one cell.
    const Case cases[] = {
        {"ThreeEntryPath", "PositionsData/3", PathOf(3),
         R"(Could not set up the board: position resource "PositionsData/3" is not a path of 57 board cells)"},
        {"LongPath", "PositionsData/1", PathOf(58),
         R"(Could not set up the board: position resource "PositionsData/1" is not a path of 57 board cells)"},
        {"EntryOffTheBoard", "PositionsData/1", PathOf(57, -1),
         R"(Could not set up the board: position resource "PositionsData/1" is not a path of 57 board cells)"},
        {"ThreeHomeSpots", "PositionsData/03", R"({"homePositions":[{"x":0,"y":0},{"x":0,"y":0},{"x":0,"y":0}]})",
         R"(Could not set up the board: position resource "PositionsData/03" has fewer than 4 home spots)"},
        {"TooFewCells", "PositionsData/MovableBoardPositions", R"({"movablePositions":[{"x":0,"y":0}]})",
         R"(Could not set up the board: position resource "PositionsData/1" is not a path of 57 board cells)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CountingResources res;
        res.texts[c.resource] = c.text;
        engine::LogCapture log;
        EXPECT_FALSE(LoadBoardPositions(res, {1, 3}));
        // The whole log is compared, so the refusal must be a single line with nothing before or
        // after it.
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.line});
    }
    CountingResources res;
    const auto board = LoadBoardPositions(res, {2, 4});
    ASSERT_TRUE(board);
    ASSERT_EQ(board->paths.size(), 2u);
    EXPECT_EQ(board->paths[1].movablePositionIndex.size(), 57u);
    EXPECT_EQ(board->homes[0].homePositions.size(), 4u);
}

TEST(BoardPositions, EachResourceIsReadOncePerCacheAndRefusedDataIsReadAgain) {
    CountingResources res;
    PositionCache cache;
    res.texts["PositionsData/4"] = PathOf(3);
    // One damaged path refuses the whole load, and the counts below show that the good resources
    // read along with it are not kept either.
    EXPECT_FALSE(LoadBoardPositions(res, {1, 2, 3, 4}, &cache));
    res.texts["PositionsData/4"] = CountingResources().texts["PositionsData/4"];  // mended between games
    for (int game = 0; game < 5; ++game) {
        EXPECT_TRUE(LoadBoardPositions(res, {1, 2, 3, 4}, &cache));
        EXPECT_TRUE(LoadBoardPositions(res, {1, 3}, &cache));
    }
    // Read for the refused game and for the first good one, never again.
    EXPECT_EQ(res.reads.size(), 9u);
    for (const auto& [name, count] : res.reads) EXPECT_EQ(count, 2) << name;
    CountingResources other;
    // The cache is the same object but the store differs. Texts kept from `res` must not answer
    // for `other`, so its path is read once.
    EXPECT_TRUE(LoadBoardPositions(other, {1}, &cache));  // another store is read afresh
    EXPECT_EQ(other.reads["PositionsData/1"], 1);
}

TEST(BoardPositions, ThePathCheckSceneRefusesADamagedPathInsteadOfIndexingIt) {
    CountingResources res;
    res.texts["PositionsData/1"] = PathOf(3);
    engine::HeadlessDevices devices;
    // The devices hold a pointer to `res`, so it has to outlive both scenes, and the path put
    // right further down is what the second scene reads.
    devices.resources = &res;
    engine::Scene scene(devices.Get(), "path-check");
    const auto build = app::FindScene("path-check");
    ASSERT_NE(build, nullptr);
    engine::LogCapture log;
    build(scene);
    scene.Begin();
    // No first cell means that nothing of the path was built before the refusal.
    EXPECT_EQ(scene.Find("PathCell0"), nullptr);
    EXPECT_TRUE(log.Contains(R"(position resource "PositionsData/1" is not a path of 57 board cells)"));
    res.texts["PositionsData/1"] = CountingResources().texts["PositionsData/1"];
    engine::Scene good(devices.Get(), "path-check");
    build(good);
    // Cells count from 0, so PathCell56 is the last of 57 and proves the whole path was built.
    EXPECT_NE(good.Find("PathCell56"), nullptr);
}

}  // namespace
}  // namespace ludo
