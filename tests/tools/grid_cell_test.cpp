/*
 * Checks the helper that lays a numbered square grid of cells around the centre of its parent. The
 * Grid fixture builds the scene and runs one frame, after which the tests read the cells'
 * positions, names, captions and the lines logged on the way. Cells are 0.36 apart and counted
 * along each row from the top left.
 */
#include "tools/grid_cell.hpp"

#include <gtest/gtest.h>

#include "engine/engine.hpp"

namespace ludo {
namespace {

// The grid helper on a headless scene with the real cell template.
struct Grid {
    // The template and parent must be set before the step, because that frame uses them to lay the
    // grid.
    explicit Grid(int size) {
        auto& parent = scene.CreateObject("Grid");
        helper = &scene.CreateObject("LudoHelperUtility").AddComponent<LudoHelperUtility>(size);
        helper->gridCellTemplate = MakeGridCellTemplate(GameTheme::Bright, "Default");
        helper->gridParent = &parent;
        scene.Step(1.0 / 60);  // the grid is laid in the first frame
    }
    // The devices come before the scene built on them, and so outlive it. The log capture is in
    // place before the constructor's body lays the grid.
    engine::HeadlessDevices devices;
    engine::Scene scene{devices.Get()};
    engine::LogCapture logs;
    LudoHelperUtility* helper = nullptr;
};

std::string ShownNumber(const engine::SceneObject& cell) {
    return cell.GetComponent<GridCell>()->gridIndex->text;
}

TEST(GridHelperTest, FifteenCellsARowFromTheTopLeftToTheBottomRight) {
    Grid grid(15);
    const auto& cells = grid.helper->Cells();
    ASSERT_EQ(cells.size(), 225u);
    struct Corner {
        int index;
        float x, y;
    };
    // The outer cells lie 14 * 0.36 / 2 = 2.52 from the centre; index 210 is 14 * 15, the start of
    // the last row.
    for (const Corner c : {Corner{0, -2.52f, 2.52f}, {14, 2.52f, 2.52f}, {210, -2.52f, -2.52f}, {224, 2.52f, -2.52f}}) {
        SCOPED_TRACE(c.index);
        const auto& cell = *cells[c.index];
        EXPECT_NEAR(cell.localPosition.x, c.x, 1e-4);
        EXPECT_NEAR(cell.localPosition.y, c.y, 1e-4);
        EXPECT_EQ(cell.Parent()->Name(), "Grid");
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i]->Name(), std::to_string(i));
        EXPECT_EQ(ShownNumber(*cells[i]), std::to_string(i));
    }
    // Neighbours are a cell apart, rows running down.
    EXPECT_NEAR(cells[1]->localPosition.x - cells[0]->localPosition.x, 0.36f, 1e-4);
    EXPECT_NEAR(cells[15]->localPosition.y - cells[0]->localPosition.y, -0.36f, 1e-4);
    EXPECT_EQ(grid.logs.Count("14"), 16);
    EXPECT_EQ(grid.logs.Lines().size(), 16u);
}

TEST(GridHelperTest, ASizeOfOneGivesOneCellAtTheCentre) {
    Grid grid(1);
    ASSERT_EQ(grid.helper->Cells().size(), 1u);
    const auto& cell = *grid.helper->Cells()[0];
    EXPECT_EQ(cell.localPosition, (engine::Vec3{0, 0, 0}));
    EXPECT_EQ(cell.Name(), "0");
    EXPECT_EQ(ShownNumber(cell), "0");
    EXPECT_TRUE(grid.logs.Lines().empty());
}

TEST(GridHelperTest, OtherSizesGiveSquareGridsWhateverTheRounding) {
    for (int size : {2, 7, 16, 41}) {
        SCOPED_TRACE(size);
        Grid grid(size);
        const auto& cells = grid.helper->Cells();
        ASSERT_EQ(cells.size(), static_cast<size_t>(size * size));
        // Half the grid's width between outer cell centres: size 2 gives 0.18 and size 41 gives
        // 7.2.
        const float h = static_cast<float>(size - 1) * 0.36f / 2;
        EXPECT_NEAR(cells.back()->localPosition.x, h, 1e-3);
        EXPECT_NEAR(cells.back()->localPosition.y, -h, 1e-3);
        EXPECT_EQ(grid.logs.Count(std::to_string(size - 1)), size + 1);
    }
}

}  // namespace
}  // namespace ludo
