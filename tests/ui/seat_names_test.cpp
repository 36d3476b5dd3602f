// The seats' names of pass-and-play games, in the real game scene: typed on the selection screen,
// remembered, bounded, and shown by the dice and in the results.
#include "game_scene_fixture.hpp"
#include "ui/seat_names.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/prefabs.hpp"
#include "ui/turn_indicator.hpp"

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

struct Box {
    engine::Vec2 min, max;
    bool Meets(const Box& o) const { return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y; }
};

Box CanvasBox(const engine::SceneObject& o) {
    const auto* rect = o.GetComponent<engine::UIRect>();
    const engine::Vec2 c = rect->CentreCanvas();
    return {{c.x - rect->size.x / 2, c.y - rect->size.y / 2}, {c.x + rect->size.x / 2, c.y + rect->size.y / 2}};
}

// A world object's square of `size` world units, in canvas points.
Box WorldBox(const engine::SceneObject& o, float size) {
    const engine::Vec2 c = engine::Scene::WorldToCanvas(o.WorldPosition());
    const float half = engine::Scene::WorldToCanvas({size * o.WorldMatrix().Scale().x / 2, 0}).x;
    return {{c.x - half, c.y - half}, {c.x + half, c.y + half}};
}

class SeatNamesInWindows : public SeatNamesTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

// Four names as long as they get, in portrait and landscape windows: each stands by its own die,
// starting at it, within the canvas, with room for all its letters, clear of the board, the dice and
// the other names.
TEST_P(SeatNamesInWindows, EachNameStandsByItsDieClearOfEverything) {
    scene.devices().screenWidth = GetParam().first;
    scene.devices().screenHeight = GetParam().second;
    const char* const kNames[] = {"Maximilianaa", "Bartholomews", "Gwendolynnes", "Wilhelminaaa"};
    for (int c = 0; c < 4; ++c) names.SetName(static_cast<PlayerColor>(c), kNames[c]);
    Tap("ModeLocal");
    Tap("PlayersFour");
    Tap("PlayButton");
    scene.Step(1.0 / 60);

    const engine::Vec2 rowAsBuilt = ui.lastPlaceRowText->gameObject().GetComponent<engine::UIRect>()->size;
    const float rowFontAsBuilt = ui.lastPlaceRowText->fontSize;
    const float half = scene.CanvasWidth() / 2;
    std::vector<std::pair<std::string, Box>> parts{{"board", WorldBox(*game.board.boardPicture, kBoardSize)}};
    for (int corner = 1; corner <= 4; ++corner) {
        const std::string n = std::to_string(corner);
        const int seat = [&] {
            for (int s = 0; s < 4; ++s)
                if (setup.CornerOfSeat(s) == corner) return s;
            return -1;
        }();
        ASSERT_GE(seat, 0) << corner;
        ASSERT_EQ(Label(corner), kNames[setup.pieceColorSpritesIndex[seat]]) << corner;
        const engine::SceneObject& label = Obj("SeatLabel" + n);
        const auto* text = label.GetComponent<engine::UIText>();
        const Box box = CanvasBox(label);
        EXPECT_GE(engine::CharsThatFit(box.max - box.min, text->fontSize, text->bold), SeatNames::kMaxLength) << corner;
        EXPECT_TRUE(box.min.x >= -half && box.max.x <= half && box.min.y >= -427 && box.max.y <= 427) << corner << " runs off";
        // Its letters start at the die's side.
        const Box die = WorldBox(*game.board.dice[corner - 1], kDiceSize);
        const bool right = box.min.x >= die.max.x;
        EXPECT_TRUE(right || box.max.x <= die.min.x) << corner << " not beside its die";
        EXPECT_EQ(text->align, right ? engine::UIText::Align::Left : engine::UIText::Align::Right) << corner;
        parts.push_back({"Dice" + n, die});
        parts.push_back({"SeatLabel" + n, box});
    }
    for (size_t i = 0; i < parts.size(); ++i)
        for (size_t j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(parts[i].second.Meets(parts[j].second)) << parts[i].first << " and " << parts[j].first << " overlap";

    // "+1 roll" takes a name's place for its moment, clear of everything else.
    const int corner = setup.CornerOfSeat(0);
    ui.turnIndicator->ShowExtraRoll(0);
    ASSERT_TRUE(Shown("ExtraRoll" + std::to_string(corner)));
    EXPECT_FALSE(Shown("SeatLabel" + std::to_string(corner)));
    const Box pill = CanvasBox(Obj("ExtraRoll" + std::to_string(corner)));
    for (const auto& [name, box] : parts)
        if (name != "SeatLabel" + std::to_string(corner)) {
            EXPECT_FALSE(pill.Meets(box)) << "+1 roll and " << name << " overlap";
        }

    // The results name the winner and every row by name, in every window.
    ui.ShowGameOverScreen({2, 0, 3});
    EXPECT_EQ(ui.gameOverHeadline->text, std::string(kNames[setup.pieceColorSpritesIndex[2]]) + " wins!");
    EXPECT_EQ(ui.lastPlaceRowText->text, std::string("4th ") + kNames[setup.pieceColorSpritesIndex[1]]);
    std::vector<engine::UIText*> rows = ui.winnerRowTexts;
    rows.push_back(ui.lastPlaceRowText);
    for (const engine::UIText* row : rows) {
        const auto* rect = row->gameObject().GetComponent<engine::UIRect>();
        EXPECT_GE(engine::CharsThatFit(rect->size, row->fontSize, row->bold), row->text.size()) << row->text;
        EXPECT_GE(row->fontSize, 16.0f) << row->text;
        // Within its plate.
        const auto* plate = row->gameObject().Parent()->GetComponent<engine::UIRect>();
        EXPECT_LE(std::abs(row->gameObject().localPosition.x) + rect->size.x / 2, plate->size.x / 2) << row->text;
    }
    // A later game against the bots lays its rows out as built.
    Tap("GameOverHomeButton");
    Tap("ModeBot");
    Tap("PlayButton");
    scene.Step(1.0 / 60);
    ui.ShowGameOverScreen({2, 0, 3});
    EXPECT_EQ(ui.lastPlaceRowText->gameObject().GetComponent<engine::UIRect>()->size, rowAsBuilt);
    EXPECT_EQ(ui.lastPlaceRowText->fontSize, rowFontAsBuilt);
}

INSTANTIATE_TEST_SUITE_P(Windows, SeatNamesInWindows,
                         ::testing::Values(std::pair{540, 960}, std::pair{360, 640}, std::pair{1280, 720},
                                           std::pair{1920, 1080}, std::pair{1000, 900}, std::pair{641, 640}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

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
