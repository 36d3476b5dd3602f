// The game in a window wider than tall: the board fills the height with each seat's die, label and
// rank beside it, nothing of the game screen overlaps or leaves the canvas, a portrait window gets
// back exactly what the scene built, and a resize in the middle of a walk leaves the walk alone.
#include "game_scene_fixture.hpp"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/view.hpp"
#include "game/prefabs.hpp"
#include "rules/core.hpp"
#include "ui/landscape_layout.hpp"
#include "ui/leave_question.hpp"
#include "ui/skip_to_results.hpp"
#include "ui/turn_indicator.hpp"

namespace ludo::test {
namespace {

struct Box {
    engine::Vec2 min, max;
    bool Meets(const Box& o) const { return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y; }
    bool Within(float halfWidth) const {
        return min.x >= -halfWidth && max.x <= halfWidth && min.y >= -engine::kReferenceHeight / 2 &&
               max.y <= engine::kReferenceHeight / 2;
    }
};

// A world object's square of `size` world units, in canvas points.
Box WorldBox(const engine::SceneObject& o, float size) {
    const engine::Vec2 c = engine::Scene::WorldToCanvas(o.WorldPosition());
    const float half = engine::Scene::WorldToCanvas({size * o.WorldMatrix().Scale().x / 2, 0}).x;
    return {{c.x - half, c.y - half}, {c.x + half, c.y + half}};
}

Box CanvasBox(const engine::SceneObject& o) {
    const auto* rect = o.GetComponent<engine::UIRect>();
    const engine::Vec2 c = rect->CentreCanvas();
    return {{c.x - rect->size.x / 2, c.y - rect->size.y / 2}, {c.x + rect->size.x / 2, c.y + rect->size.y / 2}};
}

// Seat 0 and seat 2 home (1st and 2nd), seat 1 to play: the ranks show by their dice.
rules::State TwoSeatsHome(GameLogic& logic) {
    rules::State s = logic.SnapshotState();
    s.PlaceSeat(0, {56, 56, 56, 56});
    s.PlaceSeat(2, {56, 56, 56, 56});
    s.winners[0] = 0;
    s.winners[1] = 2;
    s.winnerCount = 2;
    s.turn = 1;
    return s;
}

class LandscapeTest : public GameSceneFixture {
protected:
    void Resize(int width, int height) {
        scene.devices().screenWidth = width;
        scene.devices().screenHeight = height;
        scene.Step(1.0 / 60);
    }
    void StartFourSeatBotGame() {
        Tap("ModeBot");
        Tap("PlayersFour");
        Tap("PlayButton");
        scene.Step(1.0 / 60);
    }
};

struct WindowCase {
    int width, height;
    bool fillsHeight;  // wide enough for the board to take the canvas's height
};

class LandscapeSizes : public LandscapeTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(LandscapeSizes, TheBoardFillsTheHeightAndEachSeatStandsBesideItClearOfEverything) {
    Resize(GetParam().width, GetParam().height);
    StartFourSeatBotGame();
    {
        // The user's die waits: "Your turn" stands under it, clear of the board, the die and its label.
        ASSERT_TRUE(Shown("YourTurn"));
        const Box pill = CanvasBox(Obj("YourTurn"));
        EXPECT_TRUE(pill.Within(scene.CanvasWidth() / 2));
        EXPECT_FALSE(pill.Meets(WorldBox(*game.board.boardPicture, kBoardSize)));
        EXPECT_FALSE(pill.Meets(WorldBox(*game.board.dice[0], kDiceSize)));
        EXPECT_FALSE(pill.Meets(CanvasBox(Obj("SeatLabel1"))));
    }
    logic.ResumeGameData(TwoSeatsHome(logic));
    game.extras.skip->button->SetActive(true);  // offered once the user's seat is home
    scene.Step(1.0 / 60);
    ASSERT_TRUE(game.landscape->Landscape());
    const float half = scene.CanvasWidth() / 2;
    EXPECT_NEAR(half * 2, engine::CanvasWidthFor(GetParam().width, GetParam().height), 1e-3f);

    const Box board = WorldBox(*game.board.boardPicture, kBoardSize);
    EXPECT_NEAR(board.min.x + board.max.x, 0, 1e-3f) << "centred";
    EXPECT_NEAR(board.min.y + board.max.y, 0, 1e-3f) << "centred";
    EXPECT_TRUE(board.Within(half));
    if (GetParam().fillsHeight) {
        EXPECT_NEAR(board.max.y - board.min.y, 854 - 2 * LandscapeLayout::kMargin, 0.5f);
    }

    // Each seat's die at its yard's height, outside the board, its label and rank outside both.
    std::vector<std::pair<std::string, Box>> parts;
    for (int corner = 1; corner <= 4; ++corner) {
        const std::string n = std::to_string(corner);
        const engine::SceneObject& die = *game.board.dice[corner - 1];
        ASSERT_TRUE(die.ActiveInHierarchy()) << corner;
        const Box d = WorldBox(die, kDiceSize);
        const float yard = corner == 1 || corner == 4 ? -1.62f : 1.62f;
        EXPECT_NEAR(die.WorldPosition().y, yard * game.board.gameplayBoard->localScale.y, 1e-4f) << corner;
        EXPECT_EQ(die.WorldPosition().x < 0, corner <= 2) << corner;
        parts.push_back({"Dice" + n, d});
        ASSERT_TRUE(Shown("SeatLabel" + n)) << corner;
        parts.push_back({"SeatLabel" + n, CanvasBox(Obj("SeatLabel" + n))});
    }
    // Corner 1 is the user's (1st), corner 3 the seat across (2nd); the others play on.
    EXPECT_EQ(Obj("SeatRank1").GetComponent<engine::UIText>()->text, "1st");
    EXPECT_EQ(Obj("SeatRank3").GetComponent<engine::UIText>()->text, "2nd");
    EXPECT_FALSE(Shown("SeatRank2"));
    EXPECT_FALSE(Shown("SeatRank4"));
    for (const char* rank : {"SeatRank1", "SeatRank3"}) {
        ASSERT_TRUE(Shown(rank));
        parts.push_back({rank, CanvasBox(Obj(rank))});
    }
    // Every control the game screen shows, and the speed's caption.
    std::vector<engine::UIButton*> buttons;
    Obj("GameplayScreen").GetComponentsInChildren(buttons);
    for (const engine::UIButton* b : buttons) {
        const engine::SceneObject& o = b->gameObject();
        if (o.ActiveInHierarchy() && !o.Name().starts_with("TestRoll")) parts.push_back({o.Name(), CanvasBox(o)});
    }
    for (const char* shown : {"HomeButton", "GameDiceRecordButton", "GameSoundButton", "GameSpeedButton", "SkipToResultsButton"})
        EXPECT_TRUE(Shown(shown)) << shown;
    parts.push_back({"GameSpeedCaption", CanvasBox(Obj("GameSpeedCaption"))});
    // The shade behind a question darkens the whole canvas, not the middle column alone.
    game.desktop.leaveQuestion->panel->SetActive(true);
    const engine::SceneObject* shade = game.desktop.leaveQuestion->panel->FindChild("Shade");
    ASSERT_NE(shade, nullptr);
    EXPECT_NEAR(CanvasBox(*shade).min.x, -half, 1e-3f);
    EXPECT_NEAR(CanvasBox(*shade).max.x, half, 1e-3f);
    game.desktop.leaveQuestion->panel->SetActive(false);

    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_TRUE(parts[i].second.Within(half)) << parts[i].first << " runs off the canvas";
        EXPECT_FALSE(parts[i].second.Meets(board)) << parts[i].first << " is over the board";
        for (size_t j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(parts[i].second.Meets(parts[j].second)) << parts[i].first << " and " << parts[j].first << " overlap";
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, LandscapeSizes,
                         ::testing::Values(WindowCase{1280, 720, true}, WindowCase{1920, 1080, true},
                                           WindowCase{1000, 900, false}, WindowCase{641, 640, false},
                                           WindowCase{3000, 1000, true}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// Every object's place, scale and turn, and every rectangle's size: what a frame is drawn from.
struct Arrangement {
    std::vector<std::pair<engine::Vec3, engine::Vec3>> transforms;
    std::vector<float> rotations;
    std::vector<engine::Vec2> sizes;
    friend bool operator==(const Arrangement&, const Arrangement&) = default;
};

void Collect(const engine::SceneObject& o, Arrangement& out) {
    out.transforms.push_back({o.localPosition, o.localScale});
    out.rotations.push_back(o.rotation);
    if (const auto* rect = o.GetComponent<engine::UIRect>()) out.sizes.push_back(rect->size);
    for (const auto& child : o.Children()) Collect(*child, out);
}

// The same game scene again, kept in a portrait window throughout, to compare with.
struct PortraitTwin {
    ReplaceableResources resources;
    engine::HeadlessDevices dev;
    std::unique_ptr<engine::Scene> scene;
    app::GameSceneObjects game;
    PortraitTwin() {
        dev.resources = &resources;
        scene = std::make_unique<engine::Scene>(dev.Get());
        game = app::BuildGameScene(*scene);
        scene->Step(1.0 / 60);
    }
};

void TapIn(engine::Scene& s, const std::string& name) {
    engine::SceneObject* o = s.Find(name);
    ASSERT_NE(o, nullptr) << name;
    engine::Vec2 canvas;
    if (auto* rect = o->GetComponent<engine::UIRect>())
        canvas = rect->CentreCanvas();
    else
        canvas = engine::Scene::WorldToCanvas(o->GetComponentInChildren<engine::TapArea>()->CentreWorld());
    EXPECT_NE(s.Tap(engine::Scene::CanvasToReference(canvas)), "") << name;
}

TEST_F(LandscapeTest, APortraitWindowGetsBackExactlyWhatTheSceneBuilt) {
    PortraitTwin twin;
    auto arrangement = [](engine::Scene& s) {
        Arrangement a;
        Collect(s.Root(), a);
        return a;
    };
    // Both scenes step alike; this one through two landscape sizes and back.
    auto stepBoth = [&](int width, int height) {
        scene.devices().screenWidth = width;
        scene.devices().screenHeight = height;
        scene.Step(1.0 / 60);
        twin.scene->Step(1.0 / 60);
    };
    ASSERT_EQ(arrangement(scene), arrangement(*twin.scene));
    stepBoth(1280, 720);
    EXPECT_NE(arrangement(scene), arrangement(*twin.scene));
    stepBoth(1920, 1080);
    stepBoth(540, 960);
    EXPECT_EQ(arrangement(scene), arrangement(*twin.scene)) << "the selection screen";

    // In a game too, after a resize there and back.
    for (engine::Scene* s : {&scene, twin.scene.get()}) {
        TapIn(*s, "ModeBot");
        TapIn(*s, "PlayersFour");
        TapIn(*s, "PlayButton");
    }
    stepBoth(540, 960);
    ASSERT_EQ(arrangement(scene), arrangement(*twin.scene));
    stepBoth(1280, 720);
    EXPECT_NE(arrangement(scene), arrangement(*twin.scene));
    stepBoth(540, 960);
    EXPECT_EQ(arrangement(scene), arrangement(*twin.scene)) << "the game";
}

TEST_F(LandscapeTest, AResizeInTheMiddleOfAWalkLeavesTheWalkAsItWas) {
    // The same walk in a second scene that keeps its portrait window throughout.
    PortraitTwin twin;
    engine::Scene& other = *twin.scene;
    auto walkFive = [](engine::Scene& s, app::GameSceneObjects& g) {
        TapIn(s, "PlayButton");
        g.ui->RollDiceWith(6);
        TapIn(s, "Dice1");
        s.Advance(1.0);
        TapIn(s, "Piece00");
        s.Advance(0.85);
        g.ui->RollDiceWith(5);
        TapIn(s, "Dice1");
        s.Advance(1.1);  // the roll is shown and the piece sets off
    };
    walkFive(scene, game);
    walkFive(other, twin.game);
    engine::SceneObject& piece = Obj("Piece00");
    engine::SceneObject& same = *other.Find("Piece00");
    ASSERT_TRUE(scene.tweens().IsTweening(piece)) << "walking";
    const engine::Vec3 setOff = piece.localPosition;

    // Wider, wider still and back, a tenth of a second each, while the piece walks its cells.
    const std::pair<int, int> sizes[] = {{1280, 720}, {1920, 1080}, {540, 960}, {1280, 720}};
    for (auto [w, h] : sizes) {
        scene.devices().screenWidth = w;
        scene.devices().screenHeight = h;
        for (int i = 0; i < 6; ++i) {
            scene.Step(1.0 / 60);
            other.Step(1.0 / 60);
            EXPECT_EQ(piece.localPosition, same.localPosition) << w << "x" << h;
        }
    }
    EXPECT_NE(piece.localPosition, setOff) << "it walked on";
    // Its place on the screen is its place on the board, wherever the board stands now.
    const engine::Transform2D onBoard = game.board.gameplayBoard->WorldMatrix();
    const engine::Vec2 expected = onBoard.Apply(piece.Parent()->LocalMatrix().Apply(piece.localPosition.xy()));
    EXPECT_NEAR(piece.WorldPosition().x, expected.x, 1e-4f);
    EXPECT_NEAR(piece.WorldPosition().y, expected.y, 1e-4f);
    other.Advance(3);
    scene.Advance(3);
    EXPECT_EQ(piece.localPosition, same.localPosition) << "ends on the same cell";
    EXPECT_EQ(logic.SnapshotState().index, twin.game.board.gameLogic->SnapshotState().index);
}

}  // namespace
}  // namespace ludo::test
