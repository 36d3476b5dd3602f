// The shipped position resources against the board they describe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "board_data/positions.hpp"
#include "engine/devices.hpp"

namespace ludo {
namespace {

// Edge length of one painted cell in the units of the position resources. The grid conversion, the
// step lengths and the home square bounds all scale by it.
constexpr float kCell = 0.36f;
// Global indices of the safe cells: the starts 0, 13, 26 and 39, and each start plus 8.
const std::set<int> kSafe{0, 8, 13, 21, 26, 34, 39, 47};

// Columns count rightwards and rows downwards, from 0 to 14. The defaulted comparison also gives
// equality, so cells can go into a std::set and into EXPECT_EQ.
struct Cell {
    int col, row;
    auto operator<=>(const Cell&) const = default;
};

// The painted cell whose centre a point is on, or nullopt when it sits off the board's grid.
std::optional<Cell> GridCellAt(engine::Vec2 p) {
    // The origin is the centre of cell (7, 7), and y points up while rows count down, hence the
    // minus. For example, (-0.36, -2.16) gives column -1 + 7 = 6 and row 7 + 6 = 13.
    const float c = p.x / kCell + 7, r = 7 - p.y / kCell;
    const float ci = std::round(c), ri = std::round(r);
    // The tolerance is a fraction of a cell, not a distance: it absorbs float rounding but rejects
    // a point that is visibly off centre.
    if (std::fabs(c - ci) > 1e-4f || std::fabs(r - ri) > 1e-4f) return std::nullopt;
    if (ci < 0 || ci > 14 || ri < 0 || ri > 14) return std::nullopt;
    return Cell{static_cast<int>(ci), static_cast<int>(ri)};
}

bool InCentreSquare(Cell c) { return c.col >= 6 && c.col <= 8 && c.row >= 6 && c.row <= 8; }

// Loads the board's positions and the homes and paths of all four corners before each test.
// Corners count from 1 and the vectors from 0, so corner n is at n - 1.
class ShippedPositions : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FolderResources res(LUDO_SOURCE_DIR);
        auto m = LoadMovablePositions(res, kMovableBoardPositions);
        // A fatal failure in SetUp keeps the test body from running, so the tests may index these
        // members without checking that loading worked.
        ASSERT_TRUE(m);
        movable = *m;
        for (int corner = 1; corner <= 4; ++corner) {
            auto h = LoadHomePositions(res, HomeResourceName(corner));
            auto p = LoadPlayerPath(res, PathResourceName(corner));
            ASSERT_TRUE(h) << corner;
            ASSERT_TRUE(p) << corner;
            homes.push_back(*h);
            paths.push_back(*p);
        }
        // Cells are pushed in resource order, so cells[g] and movable.movablePositions[g] describe
        // the same place. The path entries rely on this.
        for (const auto& v : movable.movablePositions) {
            auto c = GridCellAt(v.Position());
            ASSERT_TRUE(c) << "(" << v.x << ", " << v.y << ") is off the board's grid";
            cells.push_back(*c);
        }
    }
    // Entries 0..56: what the game reads of a path.
    std::vector<int> Used(int corner) const {
        // Copies the first 57 entries, so the path must have at least that many. Further entries
        // are allowed and ignored.
        const auto& e = paths[corner - 1].movablePositionIndex;
        return {e.begin(), e.begin() + 57};
    }
    MovablePositionsOnBoard movable;
    std::vector<HomePositionsOnBoard> homes;
    std::vector<PlayerPath> paths;
    std::vector<Cell> cells;  // by global index
};

TEST_F(ShippedPositions, CellsAreDistinctCentresOfPaintedCells) {
    // 52 track cells, plus five home-column cells and one destination for each of four corners: 52
    // + 4 * 6 = 76.
    ASSERT_EQ(movable.movablePositions.size(), 76u);
    std::set<Cell> distinct(cells.begin(), cells.end());
    EXPECT_EQ(distinct.size(), cells.size());
    // Only indices below 52 are barred from the centre square, because the four destinations, such
    // as (7, 8), do lie in it.
    for (size_t g = 0; g < cells.size(); ++g)
        EXPECT_FALSE(InCentreSquare(cells[g]) && g < 52) << "track cell " << g << " inside the centre square";
}

TEST_F(ShippedPositions, PathsHaveValidIndicesEachOnce) {
    // Collects indices across all corners, while the set inside the loop starts afresh for each
    // one: paths may share track cells, but none may repeat a cell of its own.
    std::set<int> all;
    for (int corner = 1; corner <= 4; ++corner) {
        const auto& e = paths[corner - 1].movablePositionIndex;
        ASSERT_GE(e.size(), 57u) << corner;
        std::set<int> seen;
        for (int g : Used(corner)) {
            EXPECT_GE(g, 0);
            EXPECT_LT(g, 76);
            EXPECT_TRUE(seen.insert(g).second) << "corner " << corner << " visits " << g << " twice";
            all.insert(g);
        }
    }
    EXPECT_EQ(all.size(), 76u) << "every cell lies on some path";
}

TEST_F(ShippedPositions, SafeIndicesAreTheStartCellsAndStars) {
    // Painted safe cells: the four start cells, then the four stars.
    const std::map<int, Cell> painted{{0, {6, 13}}, {13, {1, 6}}, {26, {8, 1}}, {39, {13, 8}},
                                      {8, {2, 8}},  {21, {6, 2}}, {34, {12, 6}}, {47, {8, 12}}};
    for (const auto& [g, cell] : painted) EXPECT_EQ(cells[g], cell) << "safe index " << g;
    for (int corner = 1; corner <= 4; ++corner) {
        const int start = Used(corner)[0];
        // The starts are a quarter of the 52-cell track apart: corner 3 starts at 13 * 2 = 26.
        EXPECT_EQ(start, 13 * (corner - 1));
        EXPECT_TRUE(kSafe.count(start)) << corner;
    }
}

TEST_F(ShippedPositions, HomeColumnsAndDestinationsBelongToOneSeat) {
    // Corner n: first home-column cell, step along the column, and the destination.
    struct Column {
        Cell first;
        int dc, dr;
        Cell destination;
    };
    // Corner 1 runs from (7, 13) up through (7, 9) as entries 51 to 55 and ends on (7, 8) as entry
    // 56.
    const Column columns[4] = {{{7, 13}, 0, -1, {7, 8}},
                               {{1, 7}, 1, 0, {6, 7}},
                               {{7, 1}, 0, 1, {7, 6}},
                               {{13, 7}, -1, 0, {8, 7}}};
    for (int corner = 1; corner <= 4; ++corner) {
        const auto used = Used(corner);
        const Column& col = columns[corner - 1];
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(cells[used[51 + k]], (Cell{col.first.col + col.dc * k, col.first.row + col.dr * k}))
                << "corner " << corner << " entry " << 51 + k;
        EXPECT_EQ(cells[used[56]], col.destination) << corner;
        for (int p = 51; p <= 56; ++p)
            for (int other = 1; other <= 4; ++other) {
                // A corner's own path naturally holds its last six cells. No other path may, or a
                // foreign token could enter this seat's home column.
                if (other == corner) continue;
                const auto o = Used(other);
                EXPECT_EQ(std::count(o.begin(), o.end(), used[p]), 0)
                    << "corner " << corner << "'s entry " << p << " is on corner " << other << "'s path";
            }
        // The shared part: 51 track cells, all of them below 52.
        for (int p = 0; p <= 50; ++p) EXPECT_LT(used[p], 52) << corner;
    }
}

TEST_F(ShippedPositions, ConsecutiveEntriesAreNeighbouringCells) {
    for (int corner = 1; corner <= 4; ++corner) {
        const auto used = Used(corner);
        // Stops at 55 because each step looks at entry p + 1, and 56 is the last entry in use.
        for (int p = 0; p < 56; ++p) {
            const Cell a = cells[used[p]], b = cells[used[p + 1]];
            const int dc = std::abs(a.col - b.col), dr = std::abs(a.row - b.row);
            const engine::Vec2 d = movable.movablePositions[used[p + 1]].Position() -
                                   movable.movablePositions[used[p]].Position();
            const float dist = std::hypot(d.x, d.y);
            if (dc + dr == 1) {
                EXPECT_NEAR(dist, kCell, 1e-5f) << "corner " << corner << " entry " << p;
            } else {
                // The track turns diagonally only round a corner of the centre square.
                ASSERT_TRUE(dc == 1 && dr == 1) << "corner " << corner << " jumps at entry " << p;
                // A diagonal step passes between two cells that touch both ends, and one of them
                // must be in the centre square. From (6, 9) to (5, 8) these are (6, 8), which is
                // inside, and (5, 9), which is not.
                EXPECT_TRUE(InCentreSquare({a.col, b.row}) || InCentreSquare({b.col, a.row}))
                    << "corner " << corner << " cuts a corner at entry " << p;
                EXPECT_NEAR(dist, kCell * std::sqrt(2.0f), 1e-5f);
            }
        }
    }
}

TEST_F(ShippedPositions, HomeSpotsLieInsideTheirHomeSquares) {
    // Home squares of corners 1..4: first column and first row of the 6 x 6 cells.
    const Cell squares[4] = {{0, 9}, {0, 0}, {9, 0}, {9, 9}};
    for (int corner = 1; corner <= 4; ++corner) {
        const auto& spots = homes[corner - 1].homePositions;
        ASSERT_GE(spots.size(), 4u) << corner;
        // Whole numbers are cell centres, so 7.5 instead of 7 moves to the outer edge. Corner 1,
        // from cell (0, 9), spans x from -2.7 to -0.54 and y from -0.54 down to -2.7.
        const float left = (squares[corner - 1].col - 7.5f) * kCell;
        const float top = (7.5f - squares[corner - 1].row) * kCell;
        std::set<std::pair<float, float>> distinct;
        // Only the first four spots are checked, one for each token; the size check above lets a
        // resource hold more.
        for (int k = 0; k < 4; ++k) {
            const auto s = spots[k];
            EXPECT_GT(s.x, left) << corner << "/" << k;
            EXPECT_LT(s.x, left + 6 * kCell) << corner << "/" << k;
            EXPECT_LT(s.y, top) << corner << "/" << k;
            EXPECT_GT(s.y, top - 6 * kCell) << corner << "/" << k;
            distinct.insert({s.x, s.y});
        }
        EXPECT_EQ(distinct.size(), 4u) << corner;
    }
}

}  // namespace
}  // namespace ludo
