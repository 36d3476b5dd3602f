// The window as a desktop app keeps it: its place, size and fullscreen state between runs, the
// fullscreen keys, and a game controller plugged in and out while the game runs.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fresh_folder.hpp"
#include "app/game_scene.hpp"
#include "engine/engine.hpp"
#include "ui/game_ui.hpp"
#include "platform/frontend.hpp"
#include "platform/window_state.hpp"
#include "platform/xvfb_display.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// The X, D-Bus and GL libraries under a real window and the controllers keep some allocations
// for the life of the process; they are not the game's.
#define SYSTEM_LIBRARIES_KEEP_THEIR_MEMORY __lsan::ScopedDisabler systemLibraries
#else
#define SYSTEM_LIBRARIES_KEEP_THEIR_MEMORY
#endif

namespace ludo::platform {
namespace {

namespace fs = std::filesystem;

// Follows a window's state from the preferences file, through its placing on the displays there
// are now, to a real window on a virtual X display, and then drives a headless game with a virtual
// controller. Key presses are queued in SDL and pad changes are set on the virtual device; the
// frontend acts on them when PumpEvents runs, so the tests pump or step frames between an input
// and its check. The real-window test is skipped where no virtual display starts.
TEST(WindowState, RoundTripsThroughThePreferencesFile) {
    const fs::path dir = test::FreshFolder("window_state");
    ASSERT_FALSE(dir.empty());
    {
        // The inner block ends this FilePrefs before the second one opens the same file, so the
        // state has to come back from disk.
        engine::FilePrefs prefs(dir / "prefs.json");
        EXPECT_FALSE(LoadWindowState(prefs)) << "a first start has no window kept";
        SaveWindowState(prefs, {-40, 25, 700, 900, true});
    }
    engine::FilePrefs again(dir / "prefs.json");
    const auto state = LoadWindowState(again);
    ASSERT_TRUE(state);
    EXPECT_EQ(*state, (WindowState{-40, 25, 700, 900, true}));
    fs::remove_all(dir);
}

TEST(WindowState, ASizeThatIsNoSizeKeepsNoWindow) {
    // Zero, negative and absurdly large: one bad side is enough to lose the whole state, even when
    // the other side is fine.
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{0, 900}, {700, -1}, {100000, 900}}) {
        engine::MemoryPrefs prefs;
        SaveWindowState(prefs, {10, 10, width, height, false});
        EXPECT_FALSE(LoadWindowState(prefs)) << width << "x" << height;
    }
}

struct ClampCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    std::string name;
    WindowState kept;
    std::vector<SDL_Rect> displays;
    WindowState placed;
};

class ClampToDisplaysTable : public testing::TestWithParam<ClampCase> {};

TEST_P(ClampToDisplaysTable, PlacesTheKeptWindowOnADisplayThereIsNow) {
    const ClampCase& c = GetParam();
    // 360 x 640 is the smallest window size asked for, but the display's own size goes first: on a
    // 320 x 480 display the result is 320 x 480.
    const auto placed = ClampToDisplays(c.kept, c.displays, 360, 640);
    ASSERT_TRUE(placed);
    EXPECT_EQ(*placed, c.placed);
}

// A window is pushed back only as far as it must: 540 wide at x 2000 ends up at 1920 - 540 = 1380,
// and 960 high at y 900 at 1080 - 960 = 120.
const std::vector<SDL_Rect> kLaptop{{0, 0, 1920, 1080}};
// The second screen covers x 1920 to 3200, so a window from 2000 to 2540 lies wholly on it and is
// not moved.
const std::vector<SDL_Rect> kTwoScreens{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};

INSTANTIATE_TEST_SUITE_P(
    Cases, ClampToDisplaysTable,
    testing::Values(ClampCase{"OnTheDisplayStaysAsItWas", {100, 50, 540, 960, false}, kLaptop, {100, 50, 540, 960, false}},
                    ClampCase{"OnTheSecondDisplayStaysThere", {2000, 20, 540, 960, true}, kTwoScreens,
                              {2000, 20, 540, 960, true}},
                    ClampCase{"OnADisplayUnpluggedSinceComesToTheFirst", {2000, 20, 540, 960, false}, kLaptop,
                              {1380, 20, 540, 960, false}},
                    ClampCase{"HalfOffTheEdgeMovesBackOn", {-300, 900, 540, 960, false}, kLaptop,
                              {0, 120, 540, 960, false}},
                    ClampCase{"LargerThanTheDisplayShrinksToIt", {0, 0, 2500, 1400, false}, kLaptop,
                              {0, 0, 1920, 1080, false}},
                    ClampCase{"ASmallDisplayTakesAWindowBelowTheSmallestSize", {0, 0, 540, 960, false},
                              {{0, 0, 320, 480}}, {0, 0, 320, 480, false}}),
    [](const testing::TestParamInfo<ClampCase>& info) { return info.param.name; });

// With no display there is no place to give, so the result is empty rather than the kept state
// unchanged.
TEST(WindowState, NoDisplayPlacesNothing) { EXPECT_FALSE(ClampToDisplays({0, 0, 540, 960, false}, {}, 360, 640)); }

// A key press as the window delivers it.
void PressKey(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    // Zeroed first, so that the fields not set here, such as the repeat count, read as a plain
    // first press.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    // SDL copies the event into its queue, so the local may go; nothing reacts until the next
    // PumpEvents.
    SDL_PushEvent(&e);
}

// Pumps the window's events for a while, so that the X server's answers arrive.
void Settle(Frontend& f, engine::Scene& scene) {
    // At least 200 ms in all. The X server answers in its own time, so a single pump could miss a
    // resize.
    for (int i = 0; i < 20; ++i) {
        f.PumpEvents(scene);
        SDL_Delay(10);
    }
}

TEST(DesktopWindow, F11AndAltEnterToggleFullscreenAndTheWindowComesBackAsItWas) {
    test::XvfbDisplay x;
    std::string why;
    if (!x.Start(why, 1280, 1024)) GTEST_SKIP() << "no virtual display for a real window: " << why;
    // Lasts to the end of the test, so under the address sanitizer leaks from here on are not
    // reported.
    SYSTEM_LIBRARIES_KEEP_THEIR_MEMORY;
    FrontendOptions options;
    options.assetsRoot = fs::path(LUDO_SOURCE_DIR) / "assets";
    // From 100, 50 the window reaches 700, 850, inside the 1280 x 1024 screen, so placing it has
    // no reason to change the size checked below.
    options.restore = WindowState{100, 50, 600, 800, false};
    std::string error;
    auto frontend = Frontend::Open(options, &error);
    ASSERT_TRUE(frontend) << error;
    // A frontend can also run without a window, and then the checks below would say nothing about
    // a real one.
    ASSERT_FALSE(frontend->Headless()) << "no window opened on " << x.Display();
    engine::HeadlessDevices dev;
    engine::Scene scene(dev.Get());
    scene.Begin();
    Settle(*frontend, scene);
    auto state = frontend->CurrentWindowState();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->width, 600);
    EXPECT_EQ(state->height, 800);
    EXPECT_FALSE(state->fullscreen);

    PressKey(SDLK_F11);
    Settle(*frontend, scene);
    EXPECT_TRUE(frontend->Fullscreen());
    EXPECT_EQ(scene.devices().screenHeight, 1024) << "the canvas fills the screen's height";
    state = frontend->CurrentWindowState();
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->fullscreen);
    EXPECT_EQ(state->width, 600) << "the window's own size is kept for its return";

    PressKey(SDLK_RETURN, KMOD_LALT);
    Settle(*frontend, scene);
    // Both fullscreen keys are kept from the scene, so the Enter of Alt+Enter cannot also work a
    // control in the game.
    scene.Step(1.0 / 60);
    EXPECT_FALSE(scene.KeyPressed("return")) << "Alt+Enter is the fullscreen key, not Enter";
    EXPECT_FALSE(scene.KeyPressed("f11"));
    EXPECT_FALSE(frontend->Fullscreen());
    int w = 0, h = 0;
    // Asks SDL for the real window's size, not the frontend for the size it remembers.
    SDL_GetWindowSize(frontend->window(), &w, &h);
    EXPECT_EQ(w, 600);
    EXPECT_EQ(h, 800);
    // The window is closed here while the virtual display, declared first, is still running.
    frontend.reset();
}

// A game controller that SDL drives from the test: its buttons and stick are set by hand.
class VirtualController {
public:
    VirtualController() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test pad";
        // A negative index means SDL refused the device; joystick_ then stays null and Plugged()
        // tells the test.
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
    }
    ~VirtualController() { Unplug(); }
    bool Plugged() const { return joystick_ != nullptr; }
    void Unplug() {
        // Makes a second call do nothing, so the destructor may follow an explicit Unplug.
        if (!joystick_) return;
        SDL_JoystickClose(joystick_);
        SDL_JoystickDetachVirtual(index_);
        joystick_ = nullptr;
    }
    // Button and Axis only set the device's state and need a plugged pad; the game notices at the
    // next Frame.
    void Button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
    void Axis(SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(joystick_, a, v); }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

class ControllerTest : public testing::Test {
protected:
    void SetUp() override {
        SYSTEM_LIBRARIES_KEEP_THEIR_MEMORY;
        // Game controller support brings SDL's joystick subsystem with it, which the virtual pad
        // is attached to.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        FrontendOptions options;
        options.headless = true;
        options.assetsRoot = fs::path(LUDO_SOURCE_DIR) / "assets";
        std::string error;
        frontend = Frontend::Open(options, &error);
        ASSERT_TRUE(frontend) << error;
        // Set before dev.Get() hands the devices to the scene; the game's objects are then built
        // before Begin starts them.
        dev.resources = &resources;
        scene = std::make_unique<engine::Scene>(dev.Get());
        objects = app::BuildGameScene(*scene);
        scene->Begin();
        Frame();
    }
    // GoogleTest runs this even when SetUp failed halfway; resetting a pointer that is still empty
    // does nothing.
    void TearDown() override {
        pad.reset();
        scene.reset();
        frontend.reset();
    }
    // One frame: the controller's state is read, its events delivered, the scene stepped.
    void Frame() {
        frontend->PumpEvents(*scene);
        scene->Step(1.0 / 60);
    }
    // Press and release each get a frame. Set and cleared between two pumps, the button would look
    // as if it had never changed.
    void Press(SDL_GameControllerButton b) {
        pad->Button(b, true);
        Frame();
        pad->Button(b, false);
        Frame();
    }
    void Push(SDL_GameControllerAxis a, Sint16 v) {
        pad->Axis(a, v);
        Frame();
        // Back to the centre, so that the next push is a new movement and not a stick still held.
        pad->Axis(a, 0);
        Frame();
    }
    // Returns a copy, so a position taken earlier stays as it was when the ring moves on. The ring
    // object must exist.
    engine::Vec3 RingAt() { return scene->Find("KeyboardFocus")->localPosition; }
    bool Shown(const char* name) {
        // An object that does not exist counts as not shown; one that does needs its parents
        // active as well.
        engine::SceneObject* o = scene->Find(name);
        return o && o->ActiveInHierarchy();
    }

    std::unique_ptr<Frontend> frontend;
    engine::FolderResources resources{LUDO_SOURCE_DIR};
    engine::HeadlessDevices dev;
    std::unique_ptr<engine::Scene> scene;
    app::GameSceneObjects objects;
    std::unique_ptr<VirtualController> pad;
};

TEST_F(ControllerTest, MovesTheFocusRollsGoesBackAndComesAndGoes) {
    pad = std::make_unique<VirtualController>();
    ASSERT_TRUE(pad->Plugged()) << SDL_GetError();
    // Capturing starts before the frame that notices the pad, or the connection line would be
    // missed.
    engine::LogCapture log;
    Frame();
    EXPECT_EQ(frontend->ControllerCount(), 1);

    // The d-pad and the stick move the focus ring over the selection screen's controls.
    EXPECT_FALSE(Shown("KeyboardFocus"));
    // The first press only has to bring up the ring; the pushes after it are checked for moving
    // it.
    Press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    ASSERT_TRUE(Shown("KeyboardFocus"));
    const engine::Vec3 first = RingAt();
    Push(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    const engine::Vec3 second = RingAt();
    EXPECT_TRUE(first.x != second.x || first.y != second.y) << "the stick moved the ring on";
    Push(SDL_CONTROLLER_AXIS_LEFTX, -32767);
    EXPECT_EQ(RingAt().x, first.x);
    EXPECT_EQ(RingAt().y, first.y);

    // In a game, A rolls the lit die, B asks whether to leave, and Start (like B again) stays.
    engine::Scene::PressControl(*scene->Find("PlayButton"));
    // 60 steps of 1/60 s give the board one second of game time to open.
    for (int i = 0; i < 60; ++i) Frame();
    ASSERT_TRUE(objects.ui->gameplayBoard->ActiveInHierarchy());
    // Rolling takes numbers from the devices' random source, so a higher count shows that A
    // reached the die.
    const int drawsBefore = dev.random.draws;
    Press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_GT(dev.random.draws, drawsBefore) << "A rolled the die";
    // Four seconds of game time pass after the roll before B is pressed.
    for (int i = 0; i < 240; ++i) Frame();
    Press(SDL_CONTROLLER_BUTTON_B);
    EXPECT_TRUE(Shown("LeaveQuestion"));
    Press(SDL_CONTROLLER_BUTTON_START);
    EXPECT_FALSE(Shown("LeaveQuestion"));

    // Unplugged and plugged in again while the game runs.
    pad->Unplug();
    Frame();
    EXPECT_EQ(frontend->ControllerCount(), 0);
    // The new pad is attached before the old object is destroyed. Since the old one is already
    // unplugged, its destructor touches no device.
    pad = std::make_unique<VirtualController>();
    Frame();
    EXPECT_EQ(frontend->ControllerCount(), 1);
    bool connected = false, disconnected = false;
    // The lines come from the whole test, so either of the two connections satisfies the first
    // check.
    for (const std::string& line : log.Lines()) {
        connected = connected || line.find("Game controller connected: Test pad") != std::string::npos;
        disconnected = disconnected || line.find("Game controller disconnected") != std::string::npos;
    }
    EXPECT_TRUE(connected);
    EXPECT_TRUE(disconnected);
}

}  // namespace
}  // namespace ludo::platform
