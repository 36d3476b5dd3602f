// When the window's loop draws a frame and how long it sleeps otherwise, on a scene whose clock the
// test advances by hand and a real time since the last step that the test makes up.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "engine/engine.hpp"

namespace engine {
namespace {

constexpr double kForever = std::numeric_limits<double>::infinity();

struct Host : Component {};

Routine WaitThenMark(double seconds, bool& done) {
    co_await Wait(seconds);
    done = true;
}

class FramePaceTest : public testing::Test {
public:
    void SetUp() override {
        scene.Begin();
        scene.Step(1.0 / 60);  // the first frame is behind us
    }

    HeadlessDevices devices;
    Scene scene{devices.Get()};
    SceneObject& piece = scene.CreateObject("Piece");
    Host& host = piece.AddComponent<Host>();
    bool done = false;
};

struct PaceCase {
    std::string name;
    std::function<void(FramePaceTest&)> arrange;
    bool events = false;  // the window delivered input, a resize or an expose
    double since = 0;     // real seconds since the last step
    bool draw = false;
    double wait = kForever;  // when not drawing
};

class FramePaceTable : public FramePaceTest, public testing::WithParamInterface<PaceCase> {};

TEST_P(FramePaceTable, DrawsOnlyWhenThePictureCanHaveChanged) {
    const PaceCase& c = GetParam();
    if (c.arrange) c.arrange(*this);
    const FramePace pace = NextFramePace(scene, c.events, c.since);
    EXPECT_EQ(pace.draw, c.draw);
    if (c.draw) return;
    if (c.wait == kForever)
        EXPECT_EQ(pace.waitSeconds, kForever);
    else
        EXPECT_NEAR(pace.waitSeconds, c.wait, 1e-6);
}

void RoutineIn(FramePaceTest& t, double seconds) { t.host.StartRoutine(WaitThenMark(seconds, t.done)); }

INSTANTIATE_TEST_SUITE_P(
    Cases, FramePaceTable,
    testing::Values(
        PaceCase{"NothingRunningSleepsUntilAnEvent", nullptr, false, 5, false, kForever},
        PaceCase{"InputDraws", nullptr, true, 0, true},
        PaceCase{"AQueuedKeyDraws", [](FramePaceTest& t) { t.scene.QueueKey("space"); }, false, 0, true},
        PaceCase{"AMainThreadJobDraws", [](FramePaceTest& t) { t.devices.mainThread.Post([] {}); }, false, 0, true},
        PaceCase{"ATweenOnAShownObjectDraws",
                 [](FramePaceTest& t) {
                     t.scene.tweens().Scale(t.piece, {2, 2, 1}, 1).SetLoop();
                     t.scene.Step(1.0 / 60);
                 },
                 false, 0, true},
        PaceCase{"ATweenOnAHiddenObjectDoesNotDraw",
                 [](FramePaceTest& t) {
                     t.scene.tweens().Scale(t.piece, {2, 2, 1}, 1).SetLoop();
                     t.scene.Step(1.0 / 60);
                     t.piece.SetActive(false);
                 },
                 false, 0, false, kForever},
        PaceCase{"APausedClockMovesNoTween",
                 [](FramePaceTest& t) {
                     t.scene.tweens().Scale(t.piece, {2, 2, 1}, 1).SetLoop();
                     t.scene.Step(1.0 / 60);
                     t.scene.timeScale = 0;
                 },
                 false, 0, false, kForever},
        PaceCase{"ADelayedTweenWakesAtItsStart",
                 [](FramePaceTest& t) { t.scene.tweens().Scale(t.piece, {2, 2, 1}, 1).SetDelay(1.5f); }, false, 0,
                 false, 1.5},
        PaceCase{"ARoutineDueInTwoSecondsWakesInTwo", [](FramePaceTest& t) { RoutineIn(t, 2); }, false, 0, false, 2},
        PaceCase{"TheRealTimePassedCountsTowardsTheDeadline", [](FramePaceTest& t) { RoutineIn(t, 2); }, false, 1.5,
                 false, 0.5},
        PaceCase{"ARoutineDueNowDraws", [](FramePaceTest& t) { RoutineIn(t, 2); }, false, 2, true},
        PaceCase{"AFastGameWakesSooner",
                 [](FramePaceTest& t) {
                     RoutineIn(t, 2);
                     t.scene.timeScale = 4;
                 },
                 false, 0, false, 0.5},
        PaceCase{"AnAskedWakeUpCounts", [](FramePaceTest& t) { t.scene.WakeAt(t.scene.Time() + 3); }, false, 1, false,
                 2}),
    [](const testing::TestParamInfo<PaceCase>& info) { return info.param.name; });

// Input draws the frame that takes it and the one that clears its keys, then the loop sleeps again;
// a routine's deadline reached by the clock draws its frame, and with it gone nothing is due.
TEST_F(FramePaceTest, InputAndADueRoutineEachDrawTheirFramesAndNoMore) {
    scene.QueueKey("space");
    EXPECT_TRUE(NextFramePace(scene, true, 0).draw);
    scene.Step(1.0 / 60);  // delivers the key
    EXPECT_TRUE(NextFramePace(scene, false, 0).draw);
    scene.Step(1.0 / 60);  // clears it
    EXPECT_FALSE(NextFramePace(scene, false, 0).draw);

    RoutineIn(*this, 2);
    const FramePace pace = NextFramePace(scene, false, 0);
    ASSERT_FALSE(pace.draw);
    scene.Step(pace.waitSeconds);
    EXPECT_TRUE(done);
    EXPECT_EQ(NextFramePace(scene, false, 0).waitSeconds, kForever);
}

}  // namespace
}  // namespace engine
