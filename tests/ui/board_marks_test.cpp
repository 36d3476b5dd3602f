// The marks that help read a game in play, in the real game scene: "Your turn" by the user's die,
// counts on shared cells, the keys' numbers on the highlighted pieces, the burst and "+1 roll" of a
// capture, and the empty yards of seats nobody plays.
#include "game_scene_fixture.hpp"
#include "ui/board_marks.hpp"
#include "ui/keyboard_play.hpp"

namespace ludo::test {
namespace {

class BoardMarksTest : public GameSceneFixture {
protected:
    BoardMarks& marks = *scene.Find("BoardMarks")->GetComponent<BoardMarks>();
    std::string NumberOn(engine::SceneObject& mark) { return mark.Child(0)->GetComponent<engine::UIText>()->text; }
    void Start(const char* mode, const char* count) {
        Tap(mode);
        Tap(count);
        Tap("PlayButton");
        scene.Step(1.0 / 60);
    }
};

TEST_F(BoardMarksTest, YourTurnShowsByTheUsersDieOnlyWhileItWaitsForTheUsersRoll) {
    Start("ModeBot", "PlayersTwo");
    EXPECT_TRUE(Shown("YourTurn"));
    // Beside the user's die, bottom left, beyond its "You".
    const engine::Vec2 pill = Obj("YourTurn").localPosition.xy();
    EXPECT_GT(pill.x, Obj("SeatLabel1").localPosition.x);
    EXPECT_FLOAT_EQ(pill.y, Obj("SeatLabel1").localPosition.y);
    Tap("Dice1");
    scene.Step(1.0 / 60);
    EXPECT_FALSE(Shown("YourTurn"));  // rolling
    scene.Advance(1.0);
    ASSERT_EQ(logic.AwaitingNow(), GameLogic::Awaiting::Choice);
    EXPECT_FALSE(Shown("YourTurn"));  // the roll is made: a piece to choose
    Tap("HomeButton");

    // In pass-and-play every seat is a person: no seat is "you".
    Start("ModeLocal", "PlayersTwo");
    ASSERT_TRUE(DieTappable(1));
    EXPECT_FALSE(Shown("YourTurn"));
}

TEST_F(BoardMarksTest, ACellWhereOneSeatHasTwoOrMorePiecesShowsHowManyInTheSeatsColour) {
    struct Case {
        const char* what;
        std::vector<std::array<int, 3>> pieces;  // seat, piece, path index
        std::vector<std::string> counts;         // shown, in order
    };
    // Path index 10 is a plain cell of seat 0; index 0 its start cell, safe, where seats share.
    const Case cases[] = {
        {"one piece alone", {{0, 0, 10}}, {}},
        {"two of one seat", {{0, 0, 10}, {0, 1, 10}}, {"2"}},
        {"three of one seat", {{0, 0, 10}, {0, 1, 10}, {0, 2, 10}}, {"3"}},
        {"two stacks", {{0, 0, 10}, {0, 1, 10}, {0, 2, 12}, {0, 3, 12}}, {"2", "2"}},
        {"pieces at home are not counted", {}, {}},
    };
    Start("ModeLocal", "PlayersFour");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int s = 0; s < 4; ++s)
            for (int k = 0; k < 4; ++k) logic.PlacePiece(s, k, -1);
        for (const auto& p : c.pieces) logic.PlacePiece(p[0], p[1], p[2]);
        scene.Step(1.0 / 60);
        ASSERT_EQ(marks.CountBadgesShown(), static_cast<int>(c.counts.size()));
        for (size_t i = 0; i < c.counts.size(); ++i) {
            EXPECT_EQ(NumberOn(*marks.countBadges[i]), c.counts[i]);
            EXPECT_EQ(marks.countBadges[i]->GetComponent<engine::SpriteRenderer>()->color, ui.brightColors[0]);
        }
    }
    // Seats on one safe cell do not add up: seat 0 has two on its start cell, seat 1 one.
    const rules::State s = logic.SnapshotState();
    int theirs = 0;
    while (s.CellOfIndex(1, theirs) != s.CellOfIndex(0, 0)) ++theirs;
    logic.PlacePiece(1, 0, theirs);
    logic.PlacePiece(0, 0, 0);
    scene.Step(1.0 / 60);
    EXPECT_EQ(marks.CountBadgesShown(), 0);
    logic.PlacePiece(0, 1, 0);
    scene.Step(1.0 / 60);
    ASSERT_EQ(marks.CountBadgesShown(), 1);
    EXPECT_EQ(NumberOn(*marks.countBadges[0]), "2");
    Tap("HomeButton");
    scene.Step(1.0 / 60);
    EXPECT_EQ(marks.CountBadgesShown(), 0);
}

TEST_F(BoardMarksTest, WhileTheKeysPlayTheHighlightedPiecesShowTheNumberThatPicksThem) {
    Start("ModeBot", "PlayersTwo");
    // A tap rolls: the pieces ring, with no numbers.
    ui.RollDiceWith(6);
    Tap("Dice1");
    scene.Advance(1.0);
    ASSERT_TRUE(Piece("Piece00").pieceHighlightPicture->gameObject().ActiveInHierarchy());
    for (int k = 1; k <= 4; ++k) EXPECT_FALSE(Shown("KeyNumber" + std::to_string(k))) << k;
    Tap("HomeButton");

    Start("ModeBot", "PlayersTwo");
    ui.RollDiceWith(6);
    Key("space");
    scene.Advance(1.0);
    scene.Step(1.0 / 60);  // the marks follow in the frame after the pieces light up
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(Shown("KeyNumber" + std::to_string(k)));
        EXPECT_EQ(NumberOn(Obj("KeyNumber" + std::to_string(k))), std::to_string(k));
        // On the piece that key picks, in piece order.
        const engine::Vec2 piece = Obj("Piece0" + std::to_string(k - 1)).localPosition.xy();
        const engine::Vec2 mark = Obj("KeyNumber" + std::to_string(k)).localPosition.xy();
        EXPECT_LT(std::abs(mark.x - piece.x) + std::abs(mark.y - piece.y), 0.3f);
    }
    // The pointer takes over: the numbers go.
    scene.QueuePointer({engine::PointerEvent::Kind::Down, {10, 10}});
    scene.Step(1.0 / 60);
    scene.Step(1.0 / 60);  // the board's marks are drawn before the keys are read
    EXPECT_FALSE(Shown("KeyNumber1"));
    // Picked by key 2, the second piece leaves home; the numbers go with the choice.
    Key("2");
    scene.Step(1.0 / 60);
    scene.Step(1.0 / 60);
    EXPECT_EQ(Piece("Piece01").currentIndex, 0);
    EXPECT_FALSE(Shown("KeyNumber1"));
}

TEST_F(BoardMarksTest, ACaptureBurstsWhereItHappensAndTheCapturingSeatIsToldItRollsAgain) {
    Start("ModeLocal", "PlayersTwo");
    const rules::State s = logic.SnapshotState();
    const int cell = s.CellOfIndex(0, 10);
    int theirs = 0;
    while (s.CellOfIndex(1, theirs) != cell) ++theirs;
    logic.PlacePiece(1, 0, theirs);
    logic.PlacePiece(0, 0, 7);
    ui.RollDiceWith(3);
    Tap("Dice1");
    EXPECT_FALSE(Shown("CaptureBurst"));
    EXPECT_FALSE(Shown("ExtraRoll1"));
    // The roll, then three cells' walk: Piece10 is caught on the third.
    scene.Advance(1.0 + 3 * 0.3 + 0.1);
    ASSERT_EQ(Piece("Piece00").currentIndex, 10);
    EXPECT_TRUE(Shown("CaptureBurst"));
    EXPECT_TRUE(Shown("ExtraRoll1"));
    EXPECT_FALSE(Shown("ExtraRoll3"));
    // The sparks fly out from the cell of the capture.
    const engine::Vec2 at = Obj("Piece00").localPosition.xy();
    const engine::Vec2 spark = Obj("Spark0").localPosition.xy();
    EXPECT_GT(std::abs(spark.x - at.x) + std::abs(spark.y - at.y), 0.05f);
    EXPECT_LT(std::abs(spark.x - at.x) + std::abs(spark.y - at.y), 0.5f);
    // The burst is short; the note stays a little longer, and the walk home is as before.
    scene.Advance(0.6);
    EXPECT_FALSE(Shown("CaptureBurst"));
    EXPECT_TRUE(Shown("ExtraRoll1"));
    scene.Advance(3.0);
    EXPECT_TRUE(Piece("Piece10").IsOnHome());
    EXPECT_FALSE(Shown("ExtraRoll1"));
    EXPECT_EQ(logic.TurnIndex(), 0);  // it rolls again
    EXPECT_TRUE(DieTappable(1));
}

TEST_F(BoardMarksTest, TheYardsOfSeatsNobodyPlaysAreDrawnEmptyInTheGamesTheme) {
    struct Case {
        const char* count;
        const char* theme;
        std::array<bool, 4> empty;  // by corner
        const char* art;
    };
    const Case cases[] = {
        {"PlayersTwo", "ThemeBright", {false, true, false, true}, "art/yard_empty_bright.svg"},
        {"PlayersThree", "ThemeDark", {false, false, false, true}, "art/yard_empty_dark.svg"},
        {"PlayersFour", "ThemeBright", {false, false, false, false}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Tap(c.theme);
        Start("ModeLocal", c.count);
        for (int corner = 1; corner <= 4; ++corner) {
            engine::SceneObject& yard = Obj("EmptyYard" + std::to_string(corner));
            EXPECT_EQ(yard.ActiveInHierarchy(), c.empty[corner - 1]) << corner;
            if (c.empty[corner - 1]) {
                EXPECT_EQ(yard.GetComponent<engine::SpriteRenderer>()->sprite.image.str(), c.art) << corner;
            }
        }
        Tap("HomeButton");
        scene.Step(1.0 / 60);
        for (int corner = 1; corner <= 4; ++corner) EXPECT_FALSE(Shown("EmptyYard" + std::to_string(corner)));
    }
}

}  // namespace
}  // namespace ludo::test
