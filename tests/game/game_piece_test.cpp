/*
 * Checks a single piece on its own: which rolls it may take, how it is set up at home, how it
 * shows that it may move, and how it returns home when killed. The roll rule needs no scene, so it
 * runs on a bare GamePiece whose index is set by hand. The other tests build a piece in a scene,
 * start an effect, and compare rotation, scale or position at chosen times. Many also count
 * running tweens, because a doubled or leftover effect would not always show in a single frame.
 */
#include "board_fixture.hpp"

namespace ludo {
namespace {

using testing::BoardScene;
using testing::Folded;

// One row of the roll rule: a path index, a face, and whether the piece may take it. Index -1 is
// home and 56 the destination.
struct MovableCase {
    int index;
    int dice;
    bool movable;
};

TEST(GamePieceIsMovable, FollowsTheExactRollRule) {
    // From home only a 6 counts; elsewhere index plus face may not pass 56. So 50 with a 6 lands
    // on 56 and is allowed, while 51 with a 6 would make 57 and is not.
    const MovableCase cases[] = {
        {-1, 6, true}, {-1, 1, false}, {-1, 5, false}, {0, 1, true},   {30, 6, true},  {50, 6, true},
        {51, 6, false}, {51, 5, true}, {55, 1, true},  {55, 2, false}, {56, 1, false}, {56, 6, false},
    };
    GamePiece piece;
    for (const auto& c : cases) {
        piece.currentIndex = c.index;
        EXPECT_EQ(piece.IsMovable(c.dice), c.movable) << "at " << c.index << " with " << c.dice;
    }
    piece.currentIndex = -1;
    EXPECT_TRUE(piece.IsOnHome());
    piece.currentIndex = 56;
    EXPECT_TRUE(piece.IsReachedOnDestination());
}

class GamePieceTest : public BoardScene {};

TEST_F(GamePieceTest, SetPropertiesPlacesAFreshPieceAtHome) {
    GamePiece& piece = NewPiece(1, 2, {-1.35f, 1.89f});
    EXPECT_EQ(piece.movePart, &piece.gameObject());
    EXPECT_EQ(piece.gameObject().localPosition, (engine::Vec3{-1.35f, 1.89f, 0}));
    EXPECT_EQ(piece.HomePosition(), (engine::Vec2{-1.35f, 1.89f}));
    EXPECT_EQ(piece.pieceColorPicture->sprite, art.Piece(GameTheme::Bright, PlayerColor::Blue));
    EXPECT_EQ(piece.playerID, 1);
    EXPECT_EQ(piece.pieceID, 2);
    EXPECT_EQ(piece.currentIndex, -1);
    EXPECT_EQ(piece.currentGlobalIndex, -1);
    // A fresh piece cannot be tapped until something enables its collider.
    EXPECT_FALSE(piece.pieceCollider->enabled);
    EXPECT_FALSE(scene.tweens().IsTweening(*piece.piecePlusSign));
}

TEST_F(GamePieceTest, SortingLayerGoesOnAllItsPictures) {
    GamePiece& piece = NewPiece(0, 0, {0, 0});
    piece.SetSortingLayerTo("Player3");
    for (auto* sr : {piece.pieceColorPicture, piece.pieceShadowPicture, piece.piecePlusSignPicture})
        EXPECT_EQ(sr->sortingLayer, "Player3");
    // The pictures keep their order within the layer: shadow, colour, plus sign.
    EXPECT_LT(piece.pieceShadowPicture->orderInLayer, piece.pieceColorPicture->orderInLayer);
    EXPECT_LT(piece.pieceColorPicture->orderInLayer, piece.piecePlusSignPicture->orderInLayer);
}

TEST_F(GamePieceTest, HighlightStartedTwiceSpinsOnceAndKeepsSpinning) {
    GamePiece& piece = NewPiece(0, 0, {0, 0});
    piece.EnableMovableIndication();
    scene.Advance(0.2);
    // The second call comes in the middle of the spin and must neither add tweens nor start the
    // turn again.
    piece.EnableMovableIndication();
    EXPECT_EQ(scene.tweens().Count(), 2);  // one spin and one pulse of the ring
    // 0.35 s after the first call the ease has covered 1 - 0.5^3 = 0.875 of 180 degrees, about
    // 157. A spin begun afresh by the second call would only be near 93.
    scene.Advance(0.15);
    // Half way through a half turn with an out-cubic ease: well past a quarter of it.
    EXPECT_GT(piece.piecePlusSign->rotation, 150.0f);
    EXPECT_LT(piece.piecePlusSign->rotation, 180.0f);
    // Many turns later the same two tweens must still be there, neither ended nor multiplied.
    scene.Advance(5);
    EXPECT_TRUE(scene.tweens().IsTweening(*piece.piecePlusSign));
    EXPECT_EQ(scene.tweens().Count(), 2);
}

TEST_F(GamePieceTest, AtRestThePieceShowsItsMarkAndWhileItMayMoveAPulsingRingInItsColour) {
    GamePiece& piece = NewPiece(2, 1, {0, 0});
    // Set before the highlight starts, since the ring is expected to have this colour as soon as
    // it is shown.
    piece.highlightColor = engine::Color::FromHex(0x55E756FF);
    engine::SceneObject& plus = *piece.piecePlusSign;
    engine::SceneObject& ring = piece.pieceHighlightPicture->gameObject();
    // At rest nothing covers the seat's mark in the middle of the piece.
    EXPECT_FALSE(plus.ActiveInHierarchy());
    EXPECT_FALSE(ring.ActiveInHierarchy());

    piece.EnableMovableIndication();
    EXPECT_TRUE(plus.ActiveInHierarchy());
    EXPECT_TRUE(ring.ActiveInHierarchy());
    EXPECT_EQ(piece.pieceHighlightPicture->color, piece.highlightColor);
    float largest = 0;
    // Stepped frame by frame to catch the peak, which lies somewhere inside the pulse; one long
    // Advance would only show its end.
    for (int frame = 0; frame < 42; ++frame) {  // 0.7 s
        scene.Step(1.0 / 60);
        largest = std::max(largest, ring.localScale.x);
    }
    EXPECT_GT(largest, 1.15f);                       // it pulses outwards
    EXPECT_NEAR(ring.localScale.x, 1.0f, 0.02f);    // and is back at full size once a pulse
    // Under the piece, on the piece's layer wherever the piece goes.
    EXPECT_LT(piece.pieceHighlightPicture->orderInLayer, piece.pieceShadowPicture->orderInLayer);
    // Changed while the ring is showing, so the ring has to follow a layer change in the middle of
    // a highlight.
    piece.SetSortingLayerTo("Highlighted");
    EXPECT_EQ(piece.pieceHighlightPicture->sortingLayer, "Highlighted");

    piece.DisableMovableIndication();
    EXPECT_FALSE(ring.ActiveInHierarchy());
    EXPECT_FALSE(scene.tweens().IsTweening(ring));
    EXPECT_TRUE(plus.ActiveInHierarchy());  // while it turns back upright
    // A little over the half second of the turn back; only then may the plus sign disappear.
    scene.Advance(0.55);
    EXPECT_FALSE(plus.ActiveInHierarchy());
}

TEST_F(GamePieceTest, StoppingTheSpinTurnsThePlusSignBackOverHalfASecond) {
    GamePiece& piece = NewPiece(0, 0, {0, 0});
    piece.EnableMovableIndication();
    scene.Advance(0.1);
    // The angle differs from zero at this point, which gives the turn back a distance to cover and
    // an upper bound for the midway check.
    const float spun = piece.piecePlusSign->rotation;
    ASSERT_GT(spun, 10.0f);
    piece.DisableMovableIndication();
    // A count of one also means that the ring's pulse ended with the spin.
    EXPECT_EQ(scene.tweens().Count(), 1);  // the spin is gone, the turn back runs
    scene.Advance(0.25);
    const float midway = piece.piecePlusSign->rotation;
    EXPECT_GT(midway, 0.0f);
    EXPECT_LT(midway, spun);
    scene.Advance(0.3);
    EXPECT_FALSE(scene.tweens().IsTweening(*piece.piecePlusSign));
    EXPECT_NEAR(Folded(piece.piecePlusSign->rotation), 0.0f, 1e-3f);
}

TEST_F(GamePieceTest, StoppingAPieceThatDoesNotSpinLeavesThePlusSignAlone) {
    GamePiece& piece = NewPiece(0, 0, {0, 0});
    // An angle that is neither upright nor part of a spin, so an unwanted turn back would change
    // it.
    piece.piecePlusSign->rotation = 45;
    piece.DisableMovableIndication();
    EXPECT_EQ(scene.tweens().Count(), 0);
    scene.Advance(1);
    EXPECT_EQ(piece.piecePlusSign->rotation, 45.0f);
}

TEST_F(GamePieceTest, KillSetsBothIndicesAtOnceWhileThePieceWalksHome) {
    logic->SPEED_FOR_PIECEMOVE_BACKWARD = 0.4f;  // long enough to see it half way
    GamePiece& piece = NewPiece(0, 1, {-1.35f, -1.35f});
    piece.gameObject().localPosition = {0.36f, 0.36f, 0};
    piece.currentIndex = 30;
    piece.currentGlobalIndex = 30;
    // The indices are read before the clock moves: code that looks at them sees the piece at home
    // while its picture is still on the way.
    piece.ResetPiecePropertiesOnKill();
    EXPECT_EQ(piece.currentIndex, -1);
    EXPECT_EQ(piece.currentGlobalIndex, -1);
    EXPECT_TRUE(scene.tweens().IsTweening(piece.gameObject()));
    // Half of the 0.4 s set above. Between 0.36 and -1.35 the middle is -0.495 on both axes.
    scene.Advance(0.2);
    // Linear: half way along.
    EXPECT_NEAR(piece.gameObject().localPosition.x, (0.36f - 1.35f) / 2, 0.02f);
    EXPECT_NEAR(piece.gameObject().localPosition.y, (0.36f - 1.35f) / 2, 0.02f);
    // 0.45 s in total, past the end, so the position must now be exactly home and not merely near
    // it.
    scene.Advance(0.25);
    EXPECT_EQ(piece.gameObject().localPosition, (engine::Vec3{-1.35f, -1.35f, 0}));
}

}  // namespace
}  // namespace ludo
