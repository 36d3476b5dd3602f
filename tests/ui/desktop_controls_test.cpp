// The desktop's controls in the real game scene: the keyboard focus over the screens' controls, the
// "Leave the game?" question of Escape, the game speed and the screen's background on the bars.
#include <functional>
#include <memory>

#include "game_scene_fixture.hpp"
#include "ui/game_speed.hpp"
#include "ui/keyboard_focus.hpp"
#include "ui/leave_question.hpp"

namespace ludo::test {
namespace {

class Desktop : public GameSceneFixture {
protected:
    KeyboardFocus& focus() { return *game.desktop.focus; }
    std::string Focused() {
        engine::Component* c = focus().Focused();
        return c ? c->gameObject().Name() : "";
    }
    // The ring shows around the focused control, and only then.
    void ExpectRingAround(const std::string& name) {
        engine::SceneObject& ring = Obj("KeyboardFocus");
        ASSERT_TRUE(ring.ActiveInHierarchy()) << name;
        auto* control = Obj(name).GetComponent<engine::UIRect>();
        auto* box = ring.GetComponent<engine::UIRect>();
        EXPECT_NEAR(box->CentreCanvas().x, control->CentreCanvas().x, 0.01f) << name;
        EXPECT_NEAR(box->CentreCanvas().y, control->CentreCanvas().y, 0.01f) << name;
        EXPECT_GE(box->size.x, control->size.x) << name;
        EXPECT_GE(box->size.y, control->size.y) << name;
    }
};

TEST_F(Desktop, TabAndArrowsWalkTheSelectionScreenWithAVisibleRing) {
    EXPECT_FALSE(Shown("KeyboardFocus"));  // no ring before a key asks for one
    struct Step {
        const char* key;
        const char* focused;
    };
    const Step steps[] = {
        // The Online tile is a stop of its own after the two local modes; Names stands beside the
        // mode tiles while Local is chosen.
        {"tab", "RulesButton"},      {"tab", "ModeLocal"},        {"tab", "ModeBot"},       {"tab", "ModeOnline"},
        {"tab", "NamesButton"},      {"tab", "ColorRed"},         {"shift+tab", "NamesButton"},
        {"shift+tab", "ModeOnline"}, {"shift+tab", "ModeBot"},
        {"down", "ColorBlue"},       {"right", "ColorGreen"},     {"right", "ColorYellow"},
        {"right", "ColorYellow"},    {"down", "PlayersFour"},  {"left", "PlayersThree"},
        {"left", "PlayersTwo"},      {"left", "PlayersTwo"},   {"up", "ColorRed"},
        {"down", "PlayersTwo"},      {"down", "ThemeBright"},  {"right", "ThemeDark"},
        {"down", "PlayButton"},      {"up", "ThemeBright"},    {"up", "PlayersTwo"},
        // Up from the bar's speed button is Play, the wide control right above, not the dice
        // record button whose centre is a little nearer across.
        {"down", "ThemeBright"},     {"down", "PlayButton"},   {"down", "SoundButton"},
        {"right", "SpeedButton"},    {"up", "PlayButton"},
    };
    for (const Step& s : steps) {
        Key(s.key);
        EXPECT_EQ(Focused(), s.focused) << "after " << s.key;
        ExpectRingAround(s.focused);
    }
    // Nothing was chosen by moving.
    EXPECT_EQ(ui.SelectedPlayerCount(), PlayerCount::Two);
    EXPECT_EQ(ui.SelectedGameTheme(), GameTheme::Bright);
}

TEST_F(Desktop, TabGoesOverEveryReachableControlOnceAndShiftTabGoesBack) {
    const std::vector<KeyboardFocus::Control> all = focus().Reachable();
    ASSERT_GE(all.size(), 14u);  // the four toggle rows, Play and the bar at least
    std::vector<std::string> forward, back;
    for (size_t i = 0; i < all.size(); ++i) {
        Key("tab");
        forward.push_back(Focused());
    }
    Key("tab");
    EXPECT_EQ(Focused(), forward.front());  // round again
    for (size_t i = 0; i < all.size(); ++i) {
        Key("shift+tab");
        back.insert(back.begin(), Focused());
    }
    EXPECT_EQ(Focused(), forward.front());
    std::vector<std::string> sorted = forward;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "a control came twice";
    EXPECT_EQ(back, forward);
    for (const char* name : {"ModeBot", "ModeOnline", "ColorYellow", "PlayersFour", "ThemeDark", "PlayButton", "SpeedButton", "ExitButton"})
        EXPECT_NE(std::find(forward.begin(), forward.end(), name), forward.end()) << name;
}

// The ring never covers a caption: beside one it closes in onto the control's edge, elsewhere it
// stands clear of the control. Checked on every control of the selection screen.
TEST_F(Desktop, TheFocusRingGoesRoundEachControlAndCoversNoCaption) {
    struct Box {
        float x0, y0, x1, y1;
        bool Meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
        bool Holds(const Box& o) const { return x0 <= o.x0 && o.x1 <= x1 && y0 <= o.y0 && o.y1 <= y1; }
    };
    auto boxOf = [](const engine::UIRect& r) {
        const engine::Vec2 c = r.CentreCanvas();
        const engine::Vec2 k = r.gameObject().WorldMatrix().Scale();
        const float w = r.size.x * k.x / 2, h = r.size.y * k.y / 2;
        return Box{c.x - w, c.y - h, c.x + w, c.y + h};
    };
    std::vector<engine::UIText*> texts;
    Obj("MainSelectionScreen").GetComponentsInChildren(texts);
    const size_t controls = focus().Reachable().size();
    int beside = 0;  // controls with a caption close enough to make the ring close in
    for (size_t i = 0; i < controls; ++i) {
        Key("tab");
        const std::string name = Focused();
        const Box control = boxOf(*focus().Focused()->gameObject().GetComponent<engine::UIRect>());
        const Box ring = boxOf(*Obj("KeyboardFocus").GetComponent<engine::UIRect>());
        EXPECT_TRUE(ring.Holds(control)) << name;
        bool tight = false;
        for (const engine::UIText* t : texts) {
            if (t->text.empty() || !t->gameObject().ActiveInHierarchy()) continue;
            const Box caption = boxOf(*t->gameObject().GetComponent<engine::UIRect>());
            if (caption.Meets(control)) continue;  // a label on the control itself
            EXPECT_FALSE(caption.Meets(ring)) << name << " covers " << t->text;
            tight = tight || ring.x1 - control.x1 < focus().ringMargin + focus().ringThickness;
        }
        beside += tight;
    }
    EXPECT_GT(beside, 0);  // the toggles sit right under their rows' captions
}

// The ring keeps the outline of what it rings: a circle round the picture buttons, round ends round
// the bot levels' pills, round corners as the toggles' tiles have; and round the Play button's plate.
TEST_F(Desktop, TheRingFollowsTheOutlineOfWhatItRings) {
    Tap("ModeBot");
    struct Case {
        const char* control;
        float tileShare;  // the control's corner radius as a share of its shorter side; 0.5: fully round
    };
    const Case cases[] = {{"SoundButton", 0.5f}, {"BotLevelEasy", 0.5f}, {"ColorGreen", 0.2f}, {"PlayButton", 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        for (int i = 0; i < 40 && Focused() != c.control; ++i) Key("tab");
        ASSERT_EQ(Focused(), c.control);
        const engine::Vec2 ring = Obj("KeyboardFocus").GetComponent<engine::UIRect>()->size;
        // Round the plate the Play button sits on, not the button inside it.
        const std::string ringed = std::string(c.control) == "PlayButton" ? "PlayButtonBackground" : c.control;
        const engine::Vec2 control = Obj(ringed).GetComponent<engine::UIRect>()->size;
        const float reach = (ring.x - control.x) / 2;
        const float R = std::min(c.tileShare * std::min(control.x, control.y) + reach, std::min(ring.x, ring.y) / 2);
        const float t = focus().ringThickness;
        // The straight sides run between the corners...
        EXPECT_NEAR(Obj("RingTop").GetComponent<engine::UIRect>()->size.x, ring.x - 2 * R, 0.01f);
        EXPECT_NEAR(Obj("RingLeft").GetComponent<engine::UIRect>()->size.y, ring.y - 2 * R, 0.01f);
        // ... and every corner piece lies on the corner's circle.
        ASSERT_EQ(focus().ringArcs.size(), 32u);
        for (const engine::UIRect* arc : focus().ringArcs) {
            const engine::Vec3 p = arc->gameObject().localPosition;
            const float cx = p.x > 0 ? ring.x / 2 - R : -(ring.x / 2 - R), cy = p.y > 0 ? ring.y / 2 - R : -(ring.y / 2 - R);
            EXPECT_NEAR(std::hypot(p.x - cx, p.y - cy), R - t / 2, 0.01f);
            EXPECT_GT(arc->size.x, 0);
        }
    }
    EXPECT_GE(Obj("KeyboardFocus").GetComponent<engine::UIRect>()->size.x, 150);  // clear of the plate
}

TEST_F(Desktop, SpaceChoosesTheFocusedControlAndEnterStartsTheGameFromAnywhereOnTheScreen) {
    Key("tab");  // the Rules button, left of the mode tiles
    Key("tab");
    Key("tab");
    dev.audio.played.clear();
    Key("space");  // ModeBot, as a tap would choose it: the choice and its cue
    EXPECT_EQ(ui.SelectedGameType(), GameType::WithBot);
    EXPECT_EQ(dev.audio.CountOf("toggle"), 1);
    EXPECT_FALSE(Shown("GameplayBoard"));
    // Past the Online tile and the bot levels now shown.
    for (int i = 0; i < 6 && Focused() != "ColorRed"; ++i) Key("tab");
    ASSERT_EQ(Focused(), "ColorRed");
    Key("space");  // ColorRed, already on
    EXPECT_FALSE(Shown("GameplayBoard"));
    Key("return");  // on a toggle: Enter still starts the game
    EXPECT_TRUE(Shown("GameplayBoard"));
    EXPECT_EQ(logic.CurrentGameType(), GameType::WithBot);
    EXPECT_FALSE(Shown("KeyboardFocus"));  // the focused control left the screen, and the ring with it

    Tap("HomeButton");
    for (int i = 0; i < 40 && Focused() != "SpeedButton"; ++i) Key("tab");
    ASSERT_EQ(Focused(), "SpeedButton");
    Key("return");  // on the speed: the game starts, the speed stays
    EXPECT_TRUE(Shown("GameplayBoard"));
    EXPECT_EQ(game.desktop.speed->Multiplier(), 1);

    Tap("HomeButton");
    ASSERT_TRUE(Shown("MainSelectionScreen"));
    Key("return");  // nothing focused: Enter is Play
    EXPECT_TRUE(Shown("GameplayBoard"));

    // A controller's A chooses what is focused, as Space does, and with nothing focused starts.
    Tap("HomeButton");
    for (int i = 0; i < 40 && Focused() != "PlayersThree"; ++i) Key("tab");
    ASSERT_EQ(Focused(), "PlayersThree");
    Key("select");
    EXPECT_EQ(ui.SelectedPlayerCount(), PlayerCount::Three);
    EXPECT_FALSE(Shown("GameplayBoard"));
    Key("return");
    ASSERT_TRUE(Shown("GameplayBoard"));
    Tap("HomeButton");  // the focused control left with the screen: nothing is focused now
    Key("select");
    EXPECT_TRUE(Shown("GameplayBoard"));
    EXPECT_EQ(logic.PlayerCountValue(), 3);
}

TEST_F(Desktop, ControlsAddedLaterJoinTheFocusAndControlsUnderAPanelLeaveIt) {
    // A button another part of the game puts on the selection screen, above everything else.
    engine::SceneObject& extra = scene.CreateObject("LaterButton", &Obj("MainSelectionScreen"));
    extra.localPosition = {0, 290, 0};
    extra.AddComponent<engine::UIRect>().size = {60, 40};
    int clicks = 0;
    extra.AddComponent<engine::UIButton>().onClick.push_back([&clicks] { ++clicks; });
    Key("tab");
    EXPECT_EQ(Focused(), "LaterButton");
    Key("space");
    EXPECT_EQ(clicks, 1);

    // A panel over the screen, with one button of its own: the keys only reach that button.
    engine::SceneObject& canvas = scene.CreateObject("PanelCanvas");
    canvas.AddComponent<engine::Canvas>().sortingOrder = 5;
    engine::SceneObject& panel = scene.CreateObject("Cover", &canvas);
    panel.AddComponent<engine::UIRect>().size = {480, 854};
    panel.AddComponent<engine::UIImage>();
    engine::SceneObject& close = scene.CreateObject("CoverClose", &panel);
    close.localPosition = {0, -300, 0};
    close.AddComponent<engine::UIRect>().size = {60, 60};
    close.AddComponent<engine::UIButton>().onClick.push_back([&panel] { panel.SetActive(false); });
    scene.Step(1.0 / 60);
    EXPECT_FALSE(Shown("KeyboardFocus"));  // LaterButton is under the panel now
    for (int i = 0; i < 3; ++i) {
        Key("tab");
        EXPECT_EQ(Focused(), "CoverClose");
    }
    Key("return");
    EXPECT_FALSE(panel.ActiveSelf());
    Key("tab");
    EXPECT_EQ(Focused(), "LaterButton");
}

TEST_F(Desktop, InAGameTheKeysBelongToTheGame) {
    Tap("PlayButton");
    Key("tab");
    Key("down");
    EXPECT_EQ(Focused(), "");
    EXPECT_FALSE(Shown("KeyboardFocus"));
    Key("space");
    EXPECT_EQ(dev.audio.CountOf("dice_unroll"), 1);  // the die rolled, no button was pressed
}

TEST_F(Desktop, EscapeInAGameAsksAndTheGameWaitsForTheAnswer) {
    Tap("ModeBot");
    Tap("PlayersFour");
    Tap("PlayButton");
    Key("escape");
    ASSERT_TRUE(Shown("LeaveQuestion"));
    EXPECT_TRUE(Shown("GameplayBoard"));
    EXPECT_FALSE(Shown("MainSelectionScreen"));
    scene.Step(1.0 / 60);
    const double paused = scene.Time();
    scene.Advance(3);
    EXPECT_EQ(scene.Time(), paused);  // nothing of the game moves meanwhile
    EXPECT_EQ(Tap("Dice1"), "ui:Shade");  // and the board takes no tap
    EXPECT_EQ(dev.audio.CountOf("dice_unroll"), 0);

    Key("escape");  // Escape again: stay
    EXPECT_FALSE(Shown("LeaveQuestion"));
    EXPECT_TRUE(Shown("GameplayBoard"));
    scene.Advance(0.5);
    EXPECT_GT(scene.Time(), paused);
    Key("return");  // the game has the keys again: Enter rolls
    EXPECT_EQ(dev.audio.CountOf("dice_unroll"), 1);

    Key("escape");
    ASSERT_TRUE(Shown("LeaveQuestion"));
    dev.audio.played.clear();
    Key("return");  // nothing focused: Enter is Leave, which goes Home as the Home button does
    EXPECT_TRUE(Shown("MainSelectionScreen"));
    EXPECT_FALSE(Shown("LeaveQuestion"));
    EXPECT_FALSE(Shown("GameplayBoard"));
    EXPECT_EQ(dev.audio.CountOf("button"), 1);
    EXPECT_EQ(ui.SelectedPlayerCount(), PlayerCount::Four);
    scene.Step(1.0 / 60);
    EXPECT_EQ(scene.timeScale, 1.0f);
}

TEST_F(Desktop, TheQuestionsButtonsAndTheHomeButtonByTap) {
    Tap("PlayButton");
    Tap("HomeButton");  // the Home button itself goes at once
    EXPECT_TRUE(Shown("MainSelectionScreen"));
    EXPECT_FALSE(Shown("LeaveQuestion"));

    Tap("PlayButton");
    Key("escape");
    EXPECT_EQ(Tap("StayButton"), "ui:StayButton");
    EXPECT_FALSE(Shown("LeaveQuestion"));
    EXPECT_TRUE(Shown("GameplayBoard"));

    Key("escape");
    Key("tab");
    EXPECT_EQ(Focused(), "LeaveButton");  // the focus serves the question too
    Key("tab");
    EXPECT_EQ(Focused(), "StayButton");
    Key("space");
    EXPECT_FALSE(Shown("LeaveQuestion"));
    EXPECT_TRUE(Shown("GameplayBoard"));

    Key("escape");
    EXPECT_EQ(Tap("LeaveButton"), "ui:LeaveButton");
    EXPECT_TRUE(Shown("MainSelectionScreen"));
}

// ---- Game speed ------------------------------------------------------------------------------

TEST_F(Desktop, TheSpeedButtonsCycleTogetherAndTheChoiceIsStored) {
    GameSpeed& speed = *game.desktop.speed;
    auto shows = [&](const char* art, const char* name) {
        for (const char* button : {"SpeedButton", "GameSpeedButton"})
            EXPECT_EQ(Obj(button).GetComponent<engine::UIImage>()->sprite.image, std::string("art/") + art) << button;
        for (const char* caption : {"SpeedButtonCaption", "GameSpeedCaption"})
            EXPECT_EQ(Obj(caption).GetComponent<engine::UIText>()->text, name) << caption;
    };
    EXPECT_EQ(speed.Multiplier(), 1);
    shows("speed_1.svg", "Normal");
    EXPECT_FALSE(dev.prefs.HasKey("speed"));
    const struct {
        int multiplier;
        const char* art;
        const char* name;
    } cycle[] = {{2, "speed_2.svg", "Fast"}, {4, "speed_4.svg", "Fastest"}, {1, "speed_1.svg", "Normal"}};
    for (const auto& c : cycle) {
        Tap("SpeedButton");
        EXPECT_EQ(speed.Multiplier(), c.multiplier);
        EXPECT_EQ(dev.prefs.GetInt("speed", 0), c.multiplier);
        shows(c.art, c.name);
    }
    Tap("PlayButton");
    dev.audio.played.clear();
    Tap("GameSpeedButton");  // in the game too, with the click of any button
    EXPECT_EQ(dev.prefs.GetInt("speed", 0), 2);
    EXPECT_EQ(dev.audio.CountOf("button"), 1);
    shows("speed_2.svg", "Fast");
}

TEST_F(Desktop, TheStoredSpeedIsReadAtStartAndAnythingElseIsNormal) {
    const struct {
        const char* what;
        std::optional<int> stored;
        int multiplier;
    } cases[] = {{"absent", std::nullopt, 1}, {"normal", 1, 1}, {"fast", 2, 2}, {"fastest", 4, 4},
                 {"three", 3, 1},             {"zero", 0, 1},   {"negative", -4, 1}, {"huge", 1 << 30, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::HeadlessDevices d;
        d.resources = &resources;
        if (c.stored) d.prefs.SetInt("speed", *c.stored);
        engine::Scene s(d.Get());
        app::GameSceneObjects objs = app::BuildGameScene(s);
        s.Step(1.0 / 60);
        EXPECT_EQ(objs.desktop.speed->Multiplier(), c.multiplier);
        EXPECT_EQ(s.Find("SpeedButtonCaption")->GetComponent<engine::UIText>()->text,
                  GameSpeed::kNames[c.multiplier == 4 ? 2 : c.multiplier - 1]);
    }
}

TEST_F(Desktop, TheSpeedScalesTheGameOnlyWhileItIsPlayed) {
    Tap("SpeedButton");
    Tap("SpeedButton");  // Fastest
    scene.Step(1.0 / 60);
    EXPECT_EQ(scene.timeScale, 1.0f);  // the menus keep their pace
    Tap("PlayButton");
    scene.Step(1.0 / 60);
    EXPECT_EQ(scene.timeScale, 4.0f);
    Tap("GameSpeedButton");  // back to Normal, at once
    scene.Step(1.0 / 60);
    EXPECT_EQ(scene.timeScale, 1.0f);
    Tap("GameSpeedButton");
    Key("escape");
    scene.Step(1.0 / 60);
    EXPECT_EQ(scene.timeScale, 0.0f);  // the question holds the game
    Key("escape");
    scene.Step(1.0 / 60);
    EXPECT_EQ(scene.timeScale, 2.0f);
    ui.ShowGameOverScreen({1, 0});
    scene.Step(1.0 / 60);
    EXPECT_EQ(scene.timeScale, 1.0f);  // the game-over screen keeps its own pace
    Tap("GameOverHomeButton");
    scene.Step(1.0 / 60);
    EXPECT_EQ(scene.timeScale, 1.0f);
}

// One seat's turn at a given speed, in frames: from the tap on the die until the pieces wait for a
// choice, and from the tap on a piece until the die waits again (the six's extra roll).
struct TurnFrames {
    int roll = 0, move = 0;
};

TurnFrames PlayATurnAt(engine::IResources& resources, int multiplier) {
    engine::HeadlessDevices d;
    d.resources = &resources;
    d.prefs.SetInt("speed", multiplier);
    engine::Scene s(d.Get());
    app::GameSceneObjects objs = app::BuildGameScene(s);
    auto step = [&] { s.Step(1.0 / 60); };
    auto tap = [&](const std::string& name) {
        auto* rect = s.Find(name, true)->GetComponent<engine::UIRect>();
        s.Tap(engine::Scene::CanvasToReference(rect->CentreCanvas()));
    };
    auto tapArea = [&](engine::TapArea& area) {
        s.Tap(engine::Scene::CanvasToReference(engine::Scene::WorldToCanvas(area.CentreWorld())));
    };
    auto framesUntil = [&](const std::function<bool()>& ready) {
        int n = 0;
        while (!ready() && n < 5000) {
            step();
            ++n;
        }
        return n;
    };
    step();
    tap("PlayButton");
    step();
    GameDice& die = *objs.board.diceComponents[0];
    GamePiece& piece = *s.Find("Piece00")->GetComponentInChildren<GamePiece>();
    TurnFrames f;
    framesUntil([&] { return die.diceCollider->enabled; });
    objs.ui->RollDiceWith(6);
    tapArea(*die.diceCollider);
    f.roll = framesUntil([&] { return piece.pieceCollider->enabled; });
    tapArea(*piece.pieceCollider);
    f.move = framesUntil([&] { return die.diceCollider->enabled; });
    EXPECT_EQ(piece.currentIndex, 0);
    return f;
}

TEST_F(Desktop, EveryWaitAndTweenOfATurnKeepsItsProportionAtEachSpeed) {
    const TurnFrames normal = PlayATurnAt(resources, 1);
    ASSERT_GT(normal.roll, 40);  // the roll's animation and the wait before the choice
    ASSERT_GT(normal.move, 10);
    for (int multiplier : {2, 4}) {
        SCOPED_TRACE(multiplier);
        const TurnFrames fast = PlayATurnAt(resources, multiplier);
        EXPECT_NEAR(fast.roll, normal.roll / static_cast<double>(multiplier), 1.01);
        EXPECT_NEAR(fast.move, normal.move / static_cast<double>(multiplier), 1.01);
    }
}

// ---- The screen's background -----------------------------------------------------------------

TEST_F(Desktop, TheBackgroundBehindEverythingFollowsTheTheme) {
    const engine::Color bright = scene.backgroundColor;
    EXPECT_EQ(bright, game.look->background->color);  // the bars continue the screen
    Tap("ThemeDark");
    EXPECT_EQ(scene.backgroundColor, game.look->background->color);
    EXPECT_NE(scene.backgroundColor, bright);
    Tap("ThemeBright");
    EXPECT_EQ(scene.backgroundColor, bright);
}

}  // namespace
}  // namespace ludo::test
