// The simulator skips frames in which nothing is due: every frame it does step must look exactly as
// it does when the same games are stepped at 1/60 s.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "app/simulation.hpp"
#include "rules_fixture.hpp"

namespace ludo::testing {
namespace {

// Everything a player could see or the rules could read, at one frame.
std::vector<float> Snapshot(app::Simulation& sim) {
    // The values are flattened in a fixed order, so two snapshots can be compared entry by entry.
    // The length depends on the number of pieces on the board.
    std::vector<float> v;
    const GameLogic& logic = *sim.board().gameLogic;
    v.push_back(static_cast<float>(logic.TurnIndex()));
    v.push_back(static_cast<float>(logic.CurrentDiceCount()));
    for (auto* obj : logic.GlobalPieces()) {
        const GamePiece& p = *obj->GetComponentInChildren<GamePiece>();
        const engine::SceneObject& part = *p.scalePart;
        for (float f : {static_cast<float>(p.currentIndex), static_cast<float>(p.currentGlobalIndex),
                        obj->localPosition.x, obj->localPosition.y, part.localPosition.x, part.localPosition.y,
                        part.localScale.x, part.localScale.y, p.piecePlusSign->rotation,
                        static_cast<float>(p.isScaleDown), static_cast<float>(p.pieceCollider->enabled),
                        static_cast<float>(sim.scene().SortingLayerIndex(p.pieceColorPicture->sortingLayer))})
            v.push_back(f);
    }
    for (const GameDice* die : sim.board().diceComponents) {
        const auto* face = die->diceObject->GetComponent<engine::SpriteRenderer>();
        // The face picture is reduced to one number, its name's length plus its last character, so
        // names of equal length that end in different digits give different values. Colour is
        // sampled by its red channel only.
        for (float f : {die->diceObject->rotation, die->diceObject->localScale.x, die->zorvikIconObject->localScale.x,
                        face->color.r, static_cast<float>(face->sprite.image.size() + face->sprite.image.str().back()),
                        static_cast<float>(die->diceCollider->enabled), static_cast<float>(die->gameObject().ActiveSelf())})
            v.push_back(f);
    }
    return v;
}

class SteppingTest : public ::testing::TestWithParam<PlayerCount> {};

// Plays the same seed twice, first at a fixed step while storing every frame, then with skipping
// while looking up each frame it reaches. The fine game must finish first, since the coarse one
// reads its map.
TEST_P(SteppingTest, SkippedFramesChangeNothingThatIsSeen) {
    engine::FolderResources folder{LUDO_SOURCE_DIR};
    engine::MemoryResources resources;
    for (const char* name : {"MovableBoardPositions", "01", "02", "03", "04", "1", "2", "3", "4"})
        resources.texts[std::string(kPositionsFolder) + name] = *folder.Text(std::string(kPositionsFolder) + name);
    engine::LogSink quiet([](std::string_view) {});

    // Summed steps of 1/60 s carry rounding error, so times are matched by nearest frame: 0.49999
    // s and 0.5 s are both frame 30.
    auto frameOf = [](double t) { return std::lround(t * 60.0); };
    for (std::uint64_t seed : {5u, 6u}) {
        app::Simulation fine(GetParam(), seed, resources), coarse(GetParam(), seed, resources);
        fine.fixedStep = 1.0 / 60.0;
        std::ostringstream fineTrace, coarseTrace;
        fine.trace = &fineTrace;
        coarse.trace = &coarseTrace;
        std::map<long, std::vector<float>> fineFrames;
        fine.afterStep = [&] { fineFrames[frameOf(fine.scene().Time())] = Snapshot(fine); };
        const app::SimGameResult a = fine.PlayGame();

        int compared = 0, differing = 0;
        coarse.afterStep = [&] {
            ++compared;
            // Throws std::out_of_range if the coarse run stops on a frame that the fine run never
            // stepped.
            const std::vector<float> want = fineFrames.at(frameOf(coarse.scene().Time()));
            const std::vector<float> got = Snapshot(coarse);
            bool same = want.size() == got.size();
            for (size_t i = 0; same && i < got.size(); ++i) same = std::fabs(want[i] - got[i]) <= 1e-4f;
            // The count rises only on a mismatch, and just the first three per seed are reported,
            // so one early divergence does not flood the output.
            if (!same && differing++ < 3) ADD_FAILURE() << "seed " << seed << ", frame " << frameOf(coarse.scene().Time());
        };
        const app::SimGameResult b = coarse.PlayGame();

        ASSERT_TRUE(a.finished && b.finished);
        EXPECT_EQ(coarseTrace.str(), fineTrace.str());
        EXPECT_EQ(a.winners, b.winners);
        EXPECT_EQ(frameOf(a.seconds), frameOf(b.seconds));
        // Skipping must save over four fifths of the steps: against 1000 fine steps, at most 199
        // are allowed.
        EXPECT_LT(b.steps * 5, a.steps);  // the point of skipping
        // Proves that the hook ran once for each coarse step, so the comparison cannot pass by
        // never being made.
        EXPECT_EQ(compared, static_cast<int>(b.steps));
    }
}

INSTANTIATE_TEST_SUITE_P(Seats, SteppingTest, ::testing::Values(PlayerCount::Two, PlayerCount::Four),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)) + "Seats"; });

}  // namespace
}  // namespace ludo::testing
