// The seats' names of pass-and-play games, in the real game scene: typed on the selection screen,
// remembered, bounded, and shown by the dice and in the results.
#include "game_scene_fixture.hpp"
#include "ui/seat_names.hpp"

namespace ludo::test {
namespace {

TEST(SeatNameClean, KeepsLettersDigitsAndSingleSpacesUpToTwelve) {
    struct Case {
        std::string typed, kept;
    };
    const Case cases[] = {
        {"Ann", "Ann"},
        {"  Ann   Lee  ", "Ann Lee"},
        {"Ann\tLee\n", "AnnLee"},
        {"<color=#FF0000FF>x</color>", "colorFF0000F"},
        {"Zo\xC3\xAB", "Zo"},  // letters beyond ASCII are not in the game's font's reach here
        {"Maximiliana Longname", "Maximiliana"},
        {std::string(100000, 'a'), std::string(12, 'a')},
        {"", ""},
        {"   ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SeatNames::Clean(c.typed), c.kept) << c.typed.substr(0, 40);
}

class SeatNamesTest : public GameSceneFixture {
protected:
    SeatNames& names = *ui.seatNames;
    std::string Label(int corner) {
        engine::SceneObject& o = Obj("SeatLabel" + std::to_string(corner));
        return o.ActiveInHierarchy() ? o.GetComponent<engine::UIText>()->text : "";
    }
    NameField& Field(const std::string& colour) { return *Obj("Name" + colour).GetComponent<NameField>(); }
    void Type(const std::string& keys) {
        for (char c : keys) Key(c == ' ' ? "space" : std::string(1, c));
    }
};

TEST_F(SeatNamesTest, ANameIsTypedInItsFieldWhileTheKeysLeaveTheScreenAlone) {
    Tap("ModeBot");
    scene.Step(1.0 / 60);
    EXPECT_FALSE(Shown("NamesButton"));  // the bot levels stand there
    Tap("ModeLocal");
    scene.Step(1.0 / 60);
    ASSERT_TRUE(Shown("NamesButton"));
    Tap("NamesButton");
    ASSERT_TRUE(Shown("NamesPanel"));
    EXPECT_TRUE(Field("Red").hint->gameObject().ActiveInHierarchy());  // "Red" while empty

    Tap("NameRed");
    ASSERT_TRUE(Field("Red").Typing());
    Type("ann l");
    EXPECT_EQ(Field("Red").shown->text, "Ann L|");
    Key("backspace");
    Key("backspace");
    Type("3");
    EXPECT_EQ(Field("Red").shown->text, "Ann3|");
    // Enter ends the name; it neither starts the game nor types on.
    Key("return");
    scene.Step(1.0 / 60);
    EXPECT_FALSE(Field("Red").Typing());
    EXPECT_EQ(names.NameOf(PlayerColor::Red), "Ann3");
    EXPECT_EQ(dev.prefs.GetText("seatName0", ""), "Ann3");
    EXPECT_TRUE(Shown("NamesPanel"));
    EXPECT_TRUE(Shown("MainSelectionScreen"));

    // No more than twelve; a tap on another field ends this one.
    Tap("NameBlue");
    Type("abcdefghijklmnop");
    EXPECT_EQ(Field("Blue").shown->text, "Abcdefghijkl|");
    Tap("NameGreen");
    EXPECT_FALSE(Field("Blue").Typing());
    EXPECT_TRUE(Field("Green").Typing());
    EXPECT_EQ(names.NameOf(PlayerColor::Blue), "Abcdefghijkl");
    Tap("NamesCloseButton");
    EXPECT_FALSE(Shown("NamesPanel"));
    EXPECT_FALSE(Field("Green").Typing());
    EXPECT_EQ(names.NameOf(PlayerColor::Green), "");
}

TEST_F(SeatNamesTest, NamesShowByTheDiceAndInTheResultsOfPassAndPlayOnly) {
    names.SetName(PlayerColor::Red, "Ann");
    names.SetName(PlayerColor::Green, "Gus");
    // Red and Green play a two-seat game from corners 1 and 3; Blue and Yellow have no names.
    Tap("ModeLocal");
    Tap("PlayButton");
    scene.Step(1.0 / 60);
    EXPECT_EQ(Label(1), "Ann");
    EXPECT_EQ(Label(3), "Gus");
    for (int corner : {1, 3}) {
        // Laid out within the screen, beside the die.
        engine::SceneObject& o = Obj("SeatLabel" + std::to_string(corner));
        const float half = o.GetComponent<engine::UIRect>()->size.x / 2;
        EXPECT_LE(std::abs(o.localPosition.x) + half, 240.0f) << corner;
    }
    ui.ShowGameOverScreen({1});
    EXPECT_EQ(ui.gameOverHeadline->text, "Gus wins!");
    EXPECT_EQ(ui.winnerRowTexts[0]->text, "1st Gus");
    EXPECT_EQ(ui.lastPlaceRowText->text, "2nd Ann");
    Tap("GameOverHomeButton");

    Tap("PlayersFour");
    Tap("PlayButton");
    scene.Step(1.0 / 60);
    EXPECT_EQ(Label(2), "");  // Blue has no name: no label, as before
    Tap("HomeButton");

    // Against the bots the corners say "You" and "Bot" and the rows the colours.
    Tap("ModeBot");
    Tap("PlayersTwo");
    Tap("PlayButton");
    scene.Step(1.0 / 60);
    EXPECT_EQ(Label(1), "You");
    EXPECT_EQ(Label(3), "Bot");
    ui.ShowGameOverScreen({1});
    EXPECT_EQ(ui.winnerRowTexts[0]->text, "1st Green");
}

// The names come back at the next start, cleaned as typed ones are, whatever the file says.
class RememberedSeatNamesTest : public SeatNamesTest {
protected:
    RememberedSeatNamesTest() {
        dev.prefs.SetText("seatName2", "Gus");
        dev.prefs.SetText("seatName3", std::string(5000, 'x') + "<b>");
    }
};

TEST_F(RememberedSeatNamesTest, NamesAreReadBackBounded) {
    EXPECT_EQ(names.NameOf(PlayerColor::Green), "Gus");
    EXPECT_EQ(names.NameOf(PlayerColor::Yellow), std::string(12, 'x'));
    EXPECT_EQ(names.NameOf(PlayerColor::Red), "");
    Tap("ModeLocal");
    Tap("NamesButton");
    EXPECT_EQ(Field("Green").shown->text, "Gus");
    EXPECT_FALSE(Field("Green").hint->gameObject().ActiveInHierarchy());
    EXPECT_TRUE(Field("Red").hint->gameObject().ActiveInHierarchy());
}

}  // namespace
}  // namespace ludo::test
