// Pieces sharing a cell: places, sizes and layers for one to ten pieces on a safe cell.
#include <gtest/gtest.h>

#include "rules_fixture.hpp"

namespace ludo::testing {
namespace {

// Offsets of the places, in board units; kCentre is the cell's centre.
constexpr int kCentre = -1;
engine::Vec2 PlaceOffset(int place) {
    constexpr engine::Vec2 offsets[8] = {{-0.07f, -0.08f}, {-0.07f, 0.075f}, {0.08f, 0.075f}, {0.08f, -0.08f},
                                         {-0.14f, 0.0f},   {0.14f, 0.0f},    {0.0f, 0.15f},   {0.0f, -0.15f}};
    return place == kCentre ? engine::Vec2{0, 0} : offsets[place];
}

struct ShareCase {
    int pieces;
    std::vector<int> places;  // in piece order
    std::vector<const char*> layers;
};

class ShareTest : public RulesFixture, public ::testing::WithParamInterface<ShareCase> {};

// Seat 0's piece 0 walks onto the star cell (global 8) where pieces of seats 1 to 3 already stand.
TEST_P(ShareTest, PiecesOnACellTakeTheirPlacesInPieceOrder) {
    const ShareCase& c = GetParam();
    StartGame(PlayerCount::Four);
    Place(0, 0, 5);
    const int starIndex[4] = {8, 47, 34, 21};  // each seat's path index of global 8
    std::vector<std::pair<int, int>> onCell{{0, 0}};
    for (int s = 1; s < 4; ++s)
        for (int k = 0; k < 4 && static_cast<int>(onCell.size()) < c.pieces; ++k) {
            Place(s, k, starIndex[s]);
            ASSERT_EQ(Piece(s, k).currentGlobalIndex, 8);
            onCell.push_back({s, k});
        }
    Draws({3});
    TapDie(0);
    Settle();
    ASSERT_EQ(Piece(0, 0).currentGlobalIndex, 8);

    for (size_t i = 0; i < onCell.size(); ++i) {
        const auto [s, k] = onCell[i];
        SCOPED_TRACE("piece " + std::to_string(s) + std::to_string(k));
        const engine::Vec3 pos = ScalePart(s, k).localPosition;
        const engine::Vec3 scale = ScalePart(s, k).localScale;
        if (c.places.empty()) {
            // Ten or more: nothing is arranged; everyone stays full size at the centre.
            EXPECT_FALSE(Piece(s, k).isScaleDown);
            EXPECT_EQ(scale.xy(), (engine::Vec2{1, 1}));
            EXPECT_EQ(pos.xy(), (engine::Vec2{0, 0}));
            EXPECT_EQ(Layer(s, k), i == 0 ? "Moving" : "PlayerNormal");
            continue;
        }
        const engine::Vec2 want = PlaceOffset(c.places[i]);
        EXPECT_TRUE(Near(pos.x, want.x) && Near(pos.y, want.y)) << pos.x << ", " << pos.y;
        const float size = c.pieces == 1 ? 1.0f : 0.5f;
        EXPECT_TRUE(Near(scale.x, size) && Near(scale.y, size));
        EXPECT_EQ(Piece(s, k).isScaleDown, c.pieces > 1);
        EXPECT_EQ(Layer(s, k), std::string(c.layers[i]));
        // The piece object stays on the cell's point; only the scale part moves.
        EXPECT_EQ(PieceObject(s, k).localPosition.xy(), CellPoint(8));
    }
}

const char* P(int n) {
    static const char* names[] = {"Player1", "Player2", "Player3", "Player4", "Player5",
                                  "Player6", "Player7", "Player8", "Player9"};
    return names[n - 1];
}

INSTANTIATE_TEST_SUITE_P(
    Arrangement, ShareTest,
    ::testing::Values(
        ShareCase{1, {kCentre}, {"PlayerNormal"}}, ShareCase{2, {0, 2}, {P(1), P(3)}},
        ShareCase{3, {0, 1, 2}, {P(1), P(2), P(3)}}, ShareCase{4, {0, 1, 2, 3}, {P(1), P(2), P(3), P(4)}},
        ShareCase{5, {0, 1, 2, 3, kCentre}, {P(1), P(2), P(3), P(4), P(5)}},
        ShareCase{6, {0, 1, 2, 3, 4, 5}, {P(1), P(2), P(3), P(4), P(5), P(6)}},
        ShareCase{7, {0, 1, 2, 3, 4, 5, kCentre}, {P(1), P(2), P(3), P(4), P(5), P(6), P(7)}},
        ShareCase{8, {0, 1, 2, 3, 4, 5, 6, 7}, {P(1), P(2), P(3), P(4), P(5), P(6), P(7), P(8)}},
        ShareCase{9, {0, 1, 2, 3, 4, 5, 6, 7, kCentre}, {P(1), P(2), P(3), P(4), P(5), P(6), P(7), P(8), P(9)}},
        ShareCase{10, {}, {}}),
    [](const auto& info) { return std::to_string(info.param.pieces) + "Pieces"; });

}  // namespace
}  // namespace ludo::testing
