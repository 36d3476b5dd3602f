// Whose turn it is, in the real game scene: the yard's glow, the "You"/"Bot" labels and the
// "No move" note.
#include "game_scene_fixture.hpp"
#include "ui/turn_indicator.hpp"

#include <functional>

namespace ludo::test {
namespace {

class TurnIndicatorTest : public GameSceneFixture {
protected:
    TurnIndicator& turn = *ui.turnIndicator;
    engine::Color GlowColour() { return turn.yardGlow->color; }
    // Seat 0 brings Piece00 out with a six, rolls again and steps one cell; then the next seat plays.
    // `afterLastRoll` runs once that roll has started.
    void BringOutAndStepOne(const std::function<void()>& afterLastRoll = {}) {
        ui.RollDiceWith(6);
        Tap("Dice1");
        scene.Advance(1.0);
        Tap("Piece00");
        scene.Advance(0.85);
        ui.RollDiceWith(1);
        dev.random.Push({2});
        Tap("Dice1");
        if (afterLastRoll) afterLastRoll();
        scene.Advance(1.0 + 0.3 + 0.5 + 0.05);
    }
};

TEST_F(TurnIndicatorTest, TheYardOfTheSeatToPlayGlowsInItsColourAndFollowsTheTurn) {
    EXPECT_FALSE(Shown("TurnMarker"));  // not on the selection screen
    Tap("ColorBlue");
    Tap("PlayButton");
    scene.Step(1.0 / 60);
    EXPECT_EQ(turn.GlowingCorner(), 1);
    EXPECT_EQ(Obj("TurnMarker").localPosition.xy(), (engine::Vec2{-1.62f, -1.62f}));
    EXPECT_EQ(GlowColour(), ui.brightColors[static_cast<int>(PlayerColor::Blue)]);

    // Blue's six brings a piece out and rolls again; its 1 moves it on and Yellow plays, corner 3.
    BringOutAndStepOne();
    ASSERT_EQ(logic.TurnIndex(), 1);
    EXPECT_EQ(turn.GlowingCorner(), 3);
    EXPECT_EQ(Obj("TurnMarker").localPosition.xy(), (engine::Vec2{1.62f, 1.62f}));
    EXPECT_EQ(GlowColour(), ui.brightColors[static_cast<int>(PlayerColor::Yellow)]);

    Tap("HomeButton");
    scene.Step(1.0 / 60);
    EXPECT_FALSE(Shown("TurnMarker"));
    EXPECT_EQ(turn.GlowingCorner(), 0);
}

TEST_F(TurnIndicatorTest, PiecesThatMayMoveRingInTheirSeatsColourInEitherTheme) {
    struct Case {
        const char* theme;
        const std::array<engine::Color, 4>* colours;
    };
    for (const Case& c : {Case{"ThemeBright", &ui.brightColors}, Case{"ThemeDark", &ui.darkColor}}) {
        SCOPED_TRACE(c.theme);
        Tap(c.theme);
        Tap("ColorGreen");
        Tap("PlayButton");
        ui.RollDiceWith(6);
        Tap("Dice1");
        scene.Advance(1.0);
        for (const char* name : {"Piece00", "Piece03"}) {
            GamePiece& piece = Piece(name);
            ASSERT_TRUE(piece.pieceHighlightPicture->gameObject().ActiveInHierarchy()) << name;
            EXPECT_EQ(piece.pieceHighlightPicture->color, (*c.colours)[static_cast<int>(PlayerColor::Green)]) << name;
        }
        EXPECT_FALSE(Piece("Piece10").pieceHighlightPicture->gameObject().ActiveInHierarchy());
        Tap("HomeButton");
    }
}

TEST_F(TurnIndicatorTest, AWithBotGameNamesEachCornerAndALocalGameNone) {
    struct Case {
        const char* mode;
        const char* count;
        std::array<const char*, 4> labels;  // by corner; null: no label
    };
    const Case cases[] = {
        {"ModeBot", "PlayersTwo", {"You", nullptr, "Bot", nullptr}},
        {"ModeBot", "PlayersFour", {"You", "Bot", "Bot", "Bot"}},
        {"ModeLocal", "PlayersFour", {nullptr, nullptr, nullptr, nullptr}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.count);
        Tap(c.mode);
        Tap(c.count);
        Tap("PlayButton");
        scene.Step(1.0 / 60);
        for (int corner = 1; corner <= 4; ++corner) {
            const std::string name = "SeatLabel" + std::to_string(corner);
            const char* expected = c.labels[corner - 1];
            EXPECT_EQ(Shown(name), expected != nullptr) << name;
            if (expected) {
                EXPECT_EQ(Obj(name).GetComponent<engine::UIText>()->text, expected) << name;
            }
        }
        Tap("HomeButton");
        scene.Step(1.0 / 60);
        for (int corner = 1; corner <= 4; ++corner) EXPECT_FALSE(Shown("SeatLabel" + std::to_string(corner)));
    }
}

TEST_F(TurnIndicatorTest, ARollThatMovesNothingShowsNoMoveByItsDieUntilAfterTheTurnPasses) {
    Tap("PlayButton");
    ui.RollDiceWith(3);  // nothing leaves home on a 3
    dev.random.Push({3});
    Tap("Dice1");
    scene.Advance(59 / 60.0);
    EXPECT_FALSE(Shown("NoMove1"));
    log.Clear();
    scene.Step(1.0 / 60);  // the roll's second is over: the choice finds nothing
    EXPECT_TRUE(Shown("NoMove1"));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"PASS THE TURN"});
    for (int corner : {2, 3, 4}) EXPECT_FALSE(Shown("NoMove" + std::to_string(corner)));
    // Beside its die, towards the middle, clear of it.
    const float dieX = engine::Scene::WorldToCanvas(game.board.dice[0]->localPosition.xy()).x;
    EXPECT_GT(Obj("NoMove1").localPosition.x, dieX + 30);
    scene.Advance(0.6);
    ASSERT_EQ(turn.GlowingCorner(), 1);  // a seat all at home rolls again: its six still counts
    EXPECT_TRUE(Shown("NoMove1"));
    scene.Advance(0.7);
    EXPECT_FALSE(Shown("NoMove1"));
}

TEST_F(TurnIndicatorTest, ABotsRollThatMovesNothingShowsNoMoveToo) {
    Tap("ModeBot");
    Tap("PlayButton");
    BringOutAndStepOne([this] { ui.RollDiceWith(4); });  // the bot's roll: nothing of it leaves home
    bool shown = Shown("NoMove3");
    for (int frame = 0; frame < 150 && !shown; ++frame) {
        scene.Step(1.0 / 60);
        shown = Shown("NoMove3");
    }
    EXPECT_TRUE(shown);
    EXPECT_FALSE(Shown("NoMove1"));
}

}  // namespace
}  // namespace ludo::test
