/*
 * Checks the script language in two stages: text parsed into steps, then steps run against a scene
 * without a window. The ScriptParse tests call ParseScriptLine or ParseScript and compare the step
 * or the exact error text. The ScriptRunnerTest fixture builds a small scene and a host that only
 * records frames and screenshots; its Run method parses a text, runs it with a new ScriptRunner
 * and hands back the first error. Scene, host, log and random source outlive a single Run, so a
 * test that calls it twice sees clicks, frames and hidden objects add up. The last two tests build
 * their own runner, because they need the game scene or no random source.
 */
#include "app/script.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "app/game_scene.hpp"
#include "engine/engine.hpp"
#include "game/game_logic.hpp"

namespace ludo::app {

// GoogleTest finds this function by argument-dependent lookup, so it must stay in ScriptError's
// own namespace and outside the unnamed one below. Without it a failed comparison would print the
// error as raw bytes instead of its text.
void PrintTo(const ScriptError& e, std::ostream* os) { *os << e.Text(); }

namespace {

using K = ScriptStep::Kind;

// One script line with the step it must give. Fields left out of a row keep their defaults and are
// still compared, so a row also proves that the parser leaves the fields its step does not use
// empty or zero.
struct GoodLine {
    const char* line;
    K kind;
    std::string text;
    // Holds more than seconds: the parser also puts the notches of a wheel step and the factor of
    // a speed step here, so "wheel 240 500 -2.5" expects -2.5.
    double seconds = 0;
    engine::Vec2 point{};
    std::uint64_t seed = 0;
};

TEST(ScriptParse, GoodLines) {
    // The rows pin the borderline readings. "tap Dice1 2" is a name because its first word is no
    // number, inner double spaces in a log text survive while a trailing carriage return goes, key
    // names become lower case, and wait-log without a number of seconds gets 60. The seed row is
    // the largest value 64 bits can hold.
    const GoodLine cases[] = {
        {"wait 1.5", K::Wait, "", 1.5},
        {"  wait   0  ", K::Wait, "", 0},
        {"wait 86400", K::Wait, "", 86400},
        {"tap PlayButton", K::TapName, "PlayButton"},
        {"tap Winner Row", K::TapName, "Winner Row"},  // names may hold spaces
        {"tap 240 700.5", K::TapPoint, "", 0, {240, 700.5f}},
        {"tap Dice1 2", K::TapName, "Dice1 2"},
        {"key Space", K::Key, "space"},
        {"wheel 240 500 -2.5", K::Wheel, "", -2.5, {240, 500}},
        {"roll 6", K::Roll, ""},
        {"roll  1 ", K::Roll, ""},
        {"speed 8", K::Speed, "", 8},
        {"speed 0.25", K::Speed, "", 0.25},
        {"screenshot menu/first.PNG", K::Screenshot, "menu/first.PNG"},
        {"expect-log Turn of  corner 2 #1", K::ExpectLog, "Turn of  corner 2 #1"},
        {"expect-active GameOverScreen", K::ExpectActive, "GameOverScreen"},
        {"expect-inactive MainSelectionScreen", K::ExpectInactive, "MainSelectionScreen"},
        {"seed 18446744073709551615", K::Seed, "", 0, {}, 18446744073709551615ull},
        {"quit", K::Quit, ""},
        {"scene gallery\r", K::Scene, "gallery"},
        {"wait-log Online: seat 1", K::WaitLog, "Online: seat 1", 60},
        {"wait-log 20", K::WaitLog, "20", 60},  // a number alone is the text
        {"play 300  GAME OVER", K::Play, "GAME OVER", 300},
        {"type k7mx2p", K::Type, "k7mx2p"},
        {"expect-text PlayAgainCaption Jugar otra vez", K::ExpectText, "PlayAgainCaption"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string error;
        auto step = ParseScriptLine(c.line, 7, error);
        // This one is fatal because the lines below dereference the step; the first row that gives
        // no step therefore ends the loop.
        ASSERT_TRUE(step) << error;
        EXPECT_EQ(error, "");
        EXPECT_EQ(step->kind, c.kind);
        EXPECT_EQ(step->line, 7);
        EXPECT_EQ(step->text, c.text);
        EXPECT_DOUBLE_EQ(step->seconds, c.seconds);
        EXPECT_EQ(step->point, c.point);
        EXPECT_EQ(step->seed, c.seed);
    }
}

TEST(ScriptParse, BlankAndCommentLinesAreNoSteps) {
    for (const char* line : {"", "   ", "\t", "# tap PlayButton", "   # indented comment", "\r"}) {
        // The old text shows that the parser clears the error itself. No step together with an
        // empty error is how a caller tells a blank line from a bad one.
        std::string error = "stale";
        EXPECT_FALSE(ParseScriptLine(line, 1, error)) << line;
        EXPECT_EQ(error, "") << line;
    }
}

constexpr const char* kWaitError = "wait needs a number of seconds from 0 to 86400 (a day)";
constexpr const char* kWheelError = "wheel needs X Y in reference pixels and a number of notches from -100 to 100";

TEST(ScriptParse, BadLines) {
    const std::pair<const char*, const char*> cases[] = {
        {"jump 3", "unknown step 'jump'"},
        {"Wait 1", "unknown step 'Wait'"},
        {"wait", kWaitError},
        {"wait -1", kWaitError},
        {"wait 1s", kWaitError},
        {"wait 1 2", kWaitError},
        {"wait nan", kWaitError},
        {"wait 86400.01", kWaitError},  // beyond a day: a typo, not a wait
        {"wait 1e12", kWaitError},
        {"wait 1e19", kWaitError},
        {"tap", "tap needs an object name or X Y"},
        {"key", "key needs one key name"},
        {"key left shift", "key needs one key name"},
        {"roll", "roll needs a face from 1 to 6"},
        {"roll 0", "roll needs a face from 1 to 6"},
        {"roll 7", "roll needs a face from 1 to 6"},
        {"roll 2.5", "roll needs a face from 1 to 6"},
        {"roll 3 4", "roll needs a face from 1 to 6"},
        {"speed", "speed needs a factor from 0.25 to 16"},
        {"speed 0.2", "speed needs a factor from 0.25 to 16"},
        {"speed 17", "speed needs a factor from 0.25 to 16"},
        {"speed fast", "speed needs a factor from 0.25 to 16"},
        {"screenshot", "screenshot needs one FILE.png"},
        {"screenshot shot.jpg", "screenshot needs one FILE.png"},
        {"screenshot a b.png", "screenshot needs one FILE.png"},
        {"expect-log", "expect-log needs the text of a log line"},
        {"wait-log", "wait-log needs the text of a log line"},
        {"play 0 GAME OVER", "play waits more than 0 and at most 3600 seconds"},
        {"wait-log 3601 x", "wait-log waits more than 0 and at most 3600 seconds"},
        {"type", "type needs one word of at most 64 characters"},
        {"type two words", "type needs one word of at most 64 characters"},
        {"expect-active   ", "expect-active needs an object name"},
        {"expect-inactive", "expect-inactive needs an object name"},
        {"expect-text", "expect-text needs an object name and the text it shows"},
        {"expect-text Caption", "expect-text needs an object name and the text it shows"},
        {"seed -4", "seed needs a whole number, 0 or more"},
        {"seed 1.5", "seed needs a whole number, 0 or more"},
        {"seed 99999999999999999999", "seed needs a whole number, 0 or more"},
        {"quit now", "quit takes nothing after it"},
        {"scene", "scene needs one scene name"},
        {"drag 1 2 3", "drag needs X1 Y1 X2 Y2 in reference pixels"},
        {"drag 1 2 3 4 5", "drag needs X1 Y1 X2 Y2 in reference pixels"},
        {"drag a 2 3 4", "drag needs X1 Y1 X2 Y2 in reference pixels"},
        {"drag 1 2 3 inf", "drag needs X1 Y1 X2 Y2 in reference pixels"},
        {"wheel 1 2", kWheelError},
        {"wheel 1 2 up", kWheelError},
        {"wheel 1 2 101", kWheelError},
    };
    for (const auto& [line, message] : cases) {
        std::string error;
        EXPECT_FALSE(ParseScriptLine(line, 3, error)) << line;
        EXPECT_EQ(error, message) << line;
    }
}

TEST(ScriptParse, ErrorsNameTheirLine) {
    ScriptError error;
    EXPECT_FALSE(ParseScript("# start\n\nwait 1\nfly away\nwait 2\n", error));
    EXPECT_EQ(error.Text(), "script:4: unknown step 'fly'");

    EXPECT_FALSE(ParseScript("wait 1\nscene gallery\n", error));
    EXPECT_EQ(error.Text(), "script:2: scene can only be the first step");
}

TEST(ScriptParse, TheScriptsTextIsEchoedWithControlBytesEscaped) {
    ScriptError error;
    // The input holds terminal control sequences, which would act on the terminal if the message
    // echoed them raw. Each control byte becomes \x and two hex digits, and a backslash from the
    // script is doubled so that it cannot be mistaken for such an escape.
    EXPECT_FALSE(ParseScript("wait 1\n\x1b]0;owned\x07\x1b[2Jjump\\x\x9b\n", error));
    EXPECT_EQ(error.Text(), "script:2: unknown step '\\x1b]0;owned\\x07\\x1b[2Jjump\\\\x\\x9b'");
    // Well-formed accented letters and the euro sign pass unchanged. The bytes c2 9b are valid
    // UTF-8 but stand for a control character, and ed a0 80 encodes a surrogate, which UTF-8
    // forbids, so both are escaped byte by byte, as are delete and tab.
    EXPECT_EQ(engine::Printable("caf\xc3\xa9 \xe2\x82\xac \xc2\x9b \xed\xa0\x80 \x7f\t"),
              "caf\xc3\xa9 \xe2\x82\xac \\xc2\\x9b \\xed\\xa0\\x80 \\x7f\\x09");
}

TEST(ScriptParse, WholeScript) {
    ScriptError error;
    auto script = ParseScript("# gallery\nscene gallery\r\nwait 0.5\n\nscreenshot g.png\nquit", error);
    ASSERT_TRUE(script) << error.Text();
    EXPECT_EQ(script->scene, "gallery");
    ASSERT_EQ(script->steps.size(), 3u);
    EXPECT_EQ(script->steps[0].line, 3);
    EXPECT_EQ(script->steps[1].line, 5);
    EXPECT_EQ(script->steps[2].kind, K::Quit);
    EXPECT_EQ(script->steps[2].line, 6);
}

// Runs scripts against a small headless scene: a button, a tap area, a panel and a log-writing routine.
class ScriptRunnerTest : public testing::Test {
protected:
    struct Host : ScriptHost {
        int frames = 0;
        // Makes ShowFrame report a closed window. The frame is counted before that answer, so a
        // run that stops at once still shows one frame.
        bool closeAfter = false;
        std::vector<std::filesystem::path> shots;
        // The scene's time at each screenshot, under the same index as the path in shots.
        std::vector<double> shotTimes;
        bool ShowFrame(engine::Scene&) override {
            ++frames;
            return !closeAfter;
        }
        bool SaveScreenshot(engine::Scene& scene, const std::filesystem::path& file, std::string& error) override {
            shots.push_back(file);
            shotTimes.push_back(scene.Time());
            // Compares the last path element only, because the runner puts its output folder in
            // front of the name in the script.
            if (file.filename() == "fail.png") {
                error = "disk full";
                return false;
            }
            return true;
        }
    };

    // Builds the scene before Begin starts it; some tests add further objects afterwards.
    void SetUp() override {
        auto& canvas = scene.CreateObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        auto& button = scene.CreateObject("PlayButton", &canvas);
        button.localPosition = {100, -200, 0};  // canvas points: right of and below the centre
        button.AddComponent<engine::UIRect>().size = {80, 40};
        // One click leaves three traces a script or test can check: the counter, a log line and
        // the hidden panel. The lambda reads the panel pointer when clicked, so it may be set
        // further down.
        button.AddComponent<engine::UIButton>().onClick.push_back([this] {
            ++clicks;
            engine::Log("Play pressed");
            panel->SetActive(false);
        });
        panel = &scene.CreateObject("MenuPanel", &canvas);

        // A piece: its tap area sits on a child, as on the game's pieces.
        auto& piece = scene.CreateObject("Piece00");
        piece.localPosition = {-1.62f, -1.62f, 0};
        auto& scale = scene.CreateObject("Scale", &piece);
        area = &scale.AddComponent<engine::CircleTapArea>();
        area->radius = 0.2f;
        area->onTap = [this] { ++pieceTaps; };
        scale.AddComponent<engine::SpriteRenderer>().sprite = {"art/piece_red_bright.svg", {0.42f, 0.42f}};

        // Has no component at all, for the steps that must fail on an object without a tap area or
        // text.
        scene.CreateObject("Bare");
        scene.Begin();
    }

    // Returns a parse error and a run error the same way; nullopt means the script ended without a
    // failure, be it at its last step, at quit or because the scene asked to quit.
    std::optional<ScriptError> Run(const std::string& text) {
        ScriptError error;
        auto script = ParseScript(text, error);
        if (!script) return error;
        ScriptRunner runner(scene, host, log, &random, "shots");
        return runner.Run(*script);
    }

    // Declared before the scene, which is built from these devices and, as members are destroyed
    // in reverse order, goes before them.
    engine::HeadlessDevices devices;
    engine::SeededRandom random{1};
    engine::Scene scene{devices.Get()};
    // Exists from the fixture's start, so lines logged before Run are there for expect-log to
    // find.
    ScriptLog log{false};
    Host host;
    engine::SceneObject* panel = nullptr;
    engine::CircleTapArea* area = nullptr;
    int clicks = 0, pieceTaps = 0;
};

TEST_F(ScriptRunnerTest, TapsByNameThroughRealHitTesting) {
    // Piece00 has no tap area itself; the step finds the one on its child Scale. The two expect
    // steps use no frame, which leaves the two taps.
    EXPECT_EQ(Run("tap PlayButton\ntap Piece00\nexpect-inactive MenuPanel\nexpect-log Play pressed"), std::nullopt);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(pieceTaps, 1);
    EXPECT_EQ(host.frames, 2);  // each tap lands in a frame of its own
}

TEST_F(ScriptRunnerTest, TapFailures) {
    const std::pair<const char*, const char*> cases[] = {
        {"wait 0\ntap Nobody", "script:2: no object named Nobody"},
        {"tap Bare", "script:1: Bare has no tap area or UI control"},
    };
    for (const auto& [script, message] : cases) {
        auto error = Run(script);
        ASSERT_TRUE(error) << script;
        EXPECT_EQ(error->Text(), message);
    }
    area->enabled = false;
    EXPECT_EQ(Run("tap Piece00")->Text(), "script:1: Piece00's tap area is disabled");
    // MenuPanel has no tap area either, yet the message is about activity: that check comes before
    // the search for something to tap.
    panel->SetActive(false);
    EXPECT_EQ(Run("tap MenuPanel")->Text(), "script:1: MenuPanel is not active");
    EXPECT_EQ(pieceTaps, 0);
}

TEST_F(ScriptRunnerTest, TapThatNothingTakesFails) {
    // An area whose shape does not hold its own centre: the tap lands, but nothing takes it.
    struct Hollow : engine::TapArea {
        bool Contains(engine::Vec2) const override { return false; }
        engine::Vec2 CentreWorld() const override { return {2, 2}; }
    };
    scene.CreateObject("Ring").AddComponent<Hollow>();
    auto error = Run("tap Ring");
    ASSERT_TRUE(error);
    // The point is in reference pixels, with y pointing down from the centre (240, 427). World (2,
    // 2) lies 170.8 pixels right and above, 85.4 a unit: 240 + 170.8 = 410.8 and 427 - 170.8 =
    // 256.2.
    EXPECT_EQ(error->Text(), "script:1: nothing took the tap on Ring (410.8, 256.2)");
}

TEST_F(ScriptRunnerTest, TapAtReferencePixels) {
    // The button's centre in reference pixels: (240 + 100, 427 + 200).
    EXPECT_EQ(Run("tap 340 627\ntap 10 10"), std::nullopt);
    // The second tap, at (10, 10), misses the button and is still no error. Only a tap by name has
    // to be taken by something.
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScriptRunnerTest, WaitAdvancesTheClockInSixtiethsOfASecond) {
    EXPECT_EQ(Run("wait 0.5\nscreenshot a.png\nwait 0\nwait 0.25\nscreenshot sub/b.png"), std::nullopt);
    // 30 frames for half a second and 15 for a quarter. "wait 0" and the screenshots add none.
    EXPECT_EQ(host.frames, 45);
    ASSERT_EQ(host.shots.size(), 2u);
    EXPECT_EQ(host.shots[1], std::filesystem::path("shots/sub/b.png"));
    EXPECT_NEAR(host.shotTimes[0], 0.5, 1e-9);
    EXPECT_NEAR(host.shotTimes[1], 0.75, 1e-9);
}

TEST_F(ScriptRunnerTest, ExpectLogLooksOnlySinceThePreviousExpect) {
    engine::Log("Game started");  // before the first step: it counts
    // The first expect-log moves the search past the line it matched, so the same text is not
    // found twice.
    EXPECT_EQ(Run("expect-log started\nexpect-log started")->Text(), "script:2: no log line containing 'started'");
    engine::Log("Turn of corner 1");
    // The corner line is older than "Play pressed", so matching the latter puts it out of reach.
    EXPECT_EQ(Run("tap PlayButton\nexpect-log Play\nexpect-log corner 1")->Text(),
              "script:3: no log line containing 'corner 1'");
    // The search position belongs to one run: a new runner finds the line the previous run had
    // already passed.
    EXPECT_EQ(Run("expect-log Turn of corner"), std::nullopt);
}

TEST_F(ScriptRunnerTest, ExpectActiveAndInactive) {
    EXPECT_EQ(Run("expect-active MenuPanel\nexpect-active Scale"), std::nullopt);
    EXPECT_EQ(Run("expect-inactive MenuPanel")->Text(), "script:1: MenuPanel is active");
    EXPECT_EQ(Run("expect-active Ghost")->Text(), "script:1: no object named Ghost");
    // A missing object fails here too, so a misspelt name cannot pass as an inactive object.
    EXPECT_EQ(Run("expect-inactive Ghost")->Text(), "script:1: no object named Ghost");
    panel->SetActive(false);
    EXPECT_EQ(Run("expect-active MenuPanel")->Text(), "script:1: MenuPanel is not active");
}

TEST_F(ScriptRunnerTest, ExpectTextComparesWhatAnObjectShows) {
    std::string error;
    // The first word names the object and the rest is the expected text. Spaces around it are
    // dropped, but the two inside stay, and the comparison below depends on them.
    ASSERT_EQ(ParseScriptLine("expect-text Caption  Deux  mots ", 1, error)->shown, "Deux  mots");
    scene.CreateObject("Caption", panel).AddComponent<engine::UIText>().text = "Deux  mots";
    EXPECT_EQ(Run("expect-text Caption Deux  mots"), std::nullopt);
    EXPECT_EQ(Run("expect-text Caption Deux mots")->Text(), "script:1: Caption shows \"Deux  mots\", not \"Deux mots\"");
    EXPECT_EQ(Run("expect-text Bare Deux")->Text(), "script:1: Bare shows no text");
    EXPECT_EQ(Run("expect-text Ghost Deux")->Text(), "script:1: no object named Ghost");
}

TEST_F(ScriptRunnerTest, KeysReachTheSceneInTheNextFrame) {
    struct KeyWatch : engine::Component {
        std::vector<std::string>* seen;
        void Update() override {
            for (const char* k : {"space", "1", "escape"})
                if (scene().KeyPressed(k)) seen->push_back(k);
        }
    };
    std::vector<std::string> seen;
    scene.CreateObject("Keys").AddComponent<KeyWatch>().seen = &seen;
    EXPECT_EQ(Run("key SPACE\nwait 0.1\nkey 1"), std::nullopt);
    // The wait between the keys runs several frames, yet "space" appears once: a key counts as
    // pressed in a single frame. The final "key 1" is seen with no wait after it, so a key step
    // runs its own frame.
    EXPECT_EQ(seen, (std::vector<std::string>{"space", "1"}));
}

TEST_F(ScriptRunnerTest, DragPressesMovesAndReleasesAsTheMouseDoes) {
    struct PointerWatch : engine::Component {
        std::vector<engine::PointerEvent>* seen;
        std::vector<std::uint64_t>* frames;
        void Update() override {
            for (const auto& e : scene().PointerEvents()) {
                seen->push_back(e);
                frames->push_back(scene().FrameCount());
            }
        }
    };
    std::vector<engine::PointerEvent> seen;
    std::vector<std::uint64_t> frames;
    auto& watch = scene.CreateObject("Pointer").AddComponent<PointerWatch>();
    watch.seen = &seen;
    watch.frames = &frames;
    // The press on the piece is a tap as well, as a mouse press is.
    const engine::Vec2 piece = engine::Scene::CanvasToReference(engine::Scene::WorldToCanvas({-1.62f, -1.62f}));
    char line[96];
    std::snprintf(line, sizeof line, "drag %.2f %.2f 300 100", piece.x, piece.y);
    EXPECT_EQ(Run(line), std::nullopt);
    EXPECT_EQ(pieceTaps, 1);
    // Press, at least one move and release. The checks below also rely on it to index from both
    // ends.
    ASSERT_GE(seen.size(), 3u);
    using P = engine::PointerEvent::Kind;
    EXPECT_EQ(seen.front().kind, P::Down);
    EXPECT_EQ(seen.back().kind, P::Up);
    EXPECT_EQ(seen.back().reference, (engine::Vec2{300, 100}));
    for (size_t i = 1; i + 1 < seen.size(); ++i) EXPECT_EQ(seen[i].kind, P::Move) << i;
    // The last move already reaches the end point, so the release happens where the pointer is.
    EXPECT_EQ(seen[seen.size() - 2].reference, (engine::Vec2{300, 100}));
    // One event a frame, so that a dragged object follows the pointer frame by frame.
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i], frames[i - 1] + 1);
}

TEST_F(ScriptRunnerTest, SeedRestartsTheRandomSource) {
    // Draws once so that the generator has left its starting state before the script seeds it.
    random.Uniform(1, 6);
    EXPECT_EQ(Run("seed 42"), std::nullopt);
    engine::SeededRandom expected(42);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(random.Uniform(1, 1000000), expected.Uniform(1, 1000000));
}

TEST_F(ScriptRunnerTest, QuitStopsTheScript) {
    // "tap Nobody" would fail if it were reached. The six frames are the wait alone; quit adds
    // none.
    EXPECT_EQ(Run("wait 0.1\nquit\ntap Nobody"), std::nullopt);
    EXPECT_EQ(host.frames, 6);
}

TEST_F(ScriptRunnerTest, SceneAskingToQuitEndsTheScript) {
    EXPECT_EQ(Run("wait 0.05\ntap PlayButton"), std::nullopt);
    scene.RequestQuit();
    EXPECT_EQ(Run("wait 10\ntap Nobody"), std::nullopt);
    // The first run takes about four frames, three for the wait and one for the tap. A full
    // ten-second wait would add 600, so the second run must have stopped early, and without an
    // error.
    EXPECT_LT(host.frames, 10);
}

TEST_F(ScriptRunnerTest, HostFailures) {
    EXPECT_EQ(Run("screenshot fail.png")->Text(), "script:1: screenshot failed: disk full");
    host.closeAfter = true;
    EXPECT_EQ(Run("# closed by the user\nwait 1")->Text(), "script:2: the window was closed");
    EXPECT_EQ(host.frames, 1);
}

TEST_F(ScriptRunnerTest, SpeedScalesTheGameTimeOfEveryLaterFrame) {
    EXPECT_EQ(Run("wait 0.5\nspeed 4\nwait 0.5\nspeed 1\nwait 0.5"), std::nullopt);
    EXPECT_EQ(host.frames, 90);  // frames stay sixtieths of a real second
    // Each wait is 30 frames of real time; at speed 4 those 30 frames move the scene by 4 × 0.5 =
    // 2 seconds.
    EXPECT_NEAR(scene.Time(), 0.5 + 2.0 + 0.5, 1e-9);
}

TEST_F(ScriptRunnerTest, RollNeedsTheGameScene) {
    EXPECT_EQ(Run("roll 3")->Text(), "script:1: roll needs the game scene");
}

TEST(ScriptRoll, ForcesTheNextRollThroughTheGamesTestHook) {
    engine::HeadlessDevices devices;
    engine::Scene scene{devices.Get()};
    const GameSceneObjects game = BuildGameScene(scene);
    scene.Begin();
    ScriptLog log{false};
    struct : ScriptHost {
        bool ShowFrame(engine::Scene&) override { return true; }
        bool SaveScreenshot(engine::Scene&, const std::filesystem::path&, std::string&) override { return true; }
    } host;
    ScriptError error;
    auto script = ParseScript("roll 4", error);
    // A roll needs no random source, so nullptr will do: the step writes the wanted face straight
    // into the game logic, as the two checks below show.
    ScriptRunner runner(scene, host, log, nullptr, "shots");
    EXPECT_EQ(runner.Run(*script), std::nullopt);
    EXPECT_TRUE(game.board.gameLogic->isTestingWithWantedDice);
    EXPECT_EQ(game.board.gameLogic->currentWantedRolledDiceFaceCount, 4);
}

TEST_F(ScriptRunnerTest, SeedWithoutARandomSourceFails) {
    ScriptError error;
    auto script = ParseScript("seed 1", error);
    // Builds its own runner because Run passes the fixture's random source. The seed line parses
    // well; the failure comes only when the step is run.
    ScriptRunner runner(scene, host, log, nullptr, "shots");
    EXPECT_EQ(runner.Run(*script)->Text(), "script:1: no seedable random source");
}

}  // namespace
}  // namespace ludo::app
