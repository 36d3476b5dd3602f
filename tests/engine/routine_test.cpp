/*
 * Starts coroutines on components and steps the scene by hand to check when a wait ends and what
 * ends a routine early. Most routines append to a shared log, often with the number of the step
 * they resumed in, so one comparison checks both order and timing. SetUp begins the scene before a
 * routine is started. Two components on separate objects show that stopping or destroying one
 * leaves the other's routines running.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.hpp"

namespace engine {
namespace {

struct Host : Component {};

// Sets a flag when the routine's frame is freed.
struct FrameGuard {
    // The flag must outlive the frame. The scene is a fixture member and goes only after the
    // test's locals, so a test has to end the routine before it returns.
    bool* freed;
    ~FrameGuard() { *freed = true; }
};

class RoutineTest : public testing::Test {
protected:
    void SetUp() override { scene.Begin(); }

    // The frame step (1 = the first) a line was logged in.
    int Frame() const { return static_cast<int>(scene.FrameCount()) + 1; }

    // Both parameters are taken by value so that they are kept in the coroutine's frame;
    // references to the callers' temporaries would dangle after the first wait.
    Routine Steps(std::string name, std::vector<double> waits) {
        log.push_back(name + "@start");
        for (size_t i = 0; i < waits.size(); ++i) {
            co_await Wait(waits[i]);
            log.push_back(name + "@" + std::to_string(Frame()));
        }
    }

    Scene scene;
    SceneObject& obj = scene.CreateObject("Obj");
    Host& host = obj.AddComponent<Host>();
    Host& other = scene.CreateObject("Other").AddComponent<Host>();
    std::vector<std::string> log;
};

struct DueCase {
    double wait;  // seconds
    int frame;    // first 1/60 s step at or after the deadline
};

class RoutineDueTest : public RoutineTest, public testing::WithParamInterface<DueCase> {};

TEST_P(RoutineDueTest, ResumesInTheFirstStepAtOrAfterItsDeadline) {
    const DueCase c = GetParam();
    host.StartRoutine(Steps("r", {c.wait}));
    EXPECT_EQ(log, (std::vector<std::string>{"r@start"}));  // runs at once up to its first wait
    while (log.size() < 2 && scene.FrameCount() < 200) scene.Step(1.0 / 60);
    // If the routine never resumes, the cap of 200 steps ends the loop with "r@start" still last,
    // so the test fails instead of hanging. The longest case needs 138 steps.
    EXPECT_EQ(log.back(), "r@" + std::to_string(c.frame));
}

// Seconds times 60, rounded up: 0.1 gives 6, while 0.11 gives 6.6 and so step 7. A wait of 0 still
// suspends and resumes in step 1.
INSTANTIATE_TEST_SUITE_P(FixedSteps, RoutineDueTest,
                         testing::Values(DueCase{0, 1}, DueCase{1.0 / 60, 1}, DueCase{0.1, 6}, DueCase{0.11, 7},
                                         DueCase{0.5, 30}, DueCase{1.0, 60}, DueCase{1.5, 90}));

// The game's waits are floats, a hair longer than their decimal value: n frames' worth is still n frames.
INSTANTIATE_TEST_SUITE_P(FloatWaits, RoutineDueTest,
                         testing::Values(DueCase{0.3f, 18}, DueCase{0.1f, 6}, DueCase{0.7f, 42}, DueCase{1.1f, 66},
                                         DueCase{2.3f, 138}, DueCase{0.31f, 19}));

// 0.3 s is 18 steps and 0.5 s is 30, so the resumes fall at 18, 18 + 18 = 36 and 36 + 30 = 66,
// within the 72 steps of 1.2 s.
TEST_F(RoutineTest, SuccessiveWaitsCountFromTheResume) {
    host.StartRoutine(Steps("r", {0.3, 0.3, 0.5}));
    scene.Advance(1.2);
    EXPECT_EQ(log, (std::vector<std::string>{"r@start", "r@18", "r@36", "r@66"}));
}

TEST_F(RoutineTest, AStoppedRoutineNeverResumesAndItsFrameIsFreed) {
    bool freed = false;
    // The lambda is kept in a variable because a coroutine reaches its captures through the
    // closure object, which must live as long as the routine can resume.
    auto guarded = [&]() -> Routine {
        FrameGuard g{&freed};
        co_await Wait(0.1);
        log.push_back("resumed");
    };
    const RoutineId id = host.StartRoutine(guarded());
    host.StartRoutine(Steps("kept", {0.2}));
    EXPECT_TRUE(scene.scheduler().IsRunning(id));
    host.StopRoutine(id);
    EXPECT_FALSE(scene.scheduler().IsRunning(id));
    // Checked before the next step: stopping frees the frame at once, without waiting for the
    // scene to advance.
    EXPECT_TRUE(freed);
    scene.Advance(0.5);
    EXPECT_EQ(log, (std::vector<std::string>{"kept@start", "kept@12"}));
}

TEST_F(RoutineTest, StopAllRoutinesEndsOnlyThatComponentsRoutines) {
    host.StartRoutine(Steps("a", {0.1}));
    host.StartRoutine(Steps("b", {0.2}));
    other.StartRoutine(Steps("c", {0.2}));
    EXPECT_TRUE(scene.scheduler().AnyOwnedBy(&host));
    host.StopAllRoutines();
    EXPECT_EQ(scene.scheduler().CountOwnedBy(&host), 0);
    EXPECT_FALSE(scene.scheduler().AnyOwnedBy(&host));
    EXPECT_TRUE(scene.scheduler().AnyOwnedBy(&other));
    scene.Advance(0.5);
    EXPECT_EQ(log, (std::vector<std::string>{"a@start", "b@start", "c@start", "c@12"}));
}

TEST_F(RoutineTest, ARoutineThatStopsItsOwnComponentsRoutinesGoesNoFurtherThanItsNextWait) {
    auto stopper = [&]() -> Routine {
        co_await Wait(0.1);
        // The call comes from inside a routine it stops, so the running frame has to survive it:
        // the lines up to the next wait still execute.
        host.StopAllRoutines();
        // Its own entry and the others stay listed until the step's sweep, but none counts.
        log.push_back(scene.scheduler().AnyOwnedBy(&host) ? "host still owns one" : "stopped all");
        co_await Wait(0.1);
        log.push_back("never");
    };
    host.StartRoutine(stopper());
    host.StartRoutine(Steps("sameFrame", {0.1}));  // due in the same step, after the stopper
    host.StartRoutine(Steps("later", {0.3}));
    other.StartRoutine(Steps("other", {0.3}));
    scene.Advance(0.5);
    // "sameFrame" and "later" show only their start lines. The first was due in this very step,
    // but the stopper ran before it.
    EXPECT_EQ(log, (std::vector<std::string>{"sameFrame@start", "later@start", "other@start", "stopped all",
                                             "other@18"}));
    EXPECT_EQ(scene.scheduler().Count(), 0);
}

TEST_F(RoutineTest, RoutinesStartedFromRoutinesRunAtOnceAndBelongToTheirStarter) {
    auto starter = [&]() -> Routine {
        co_await Wait(0.1);
        // The child runs up to its first wait inside this call, so its start line comes before
        // "after start". Started in step 6, it resumes 6 steps later, in step 12.
        host.StartRoutine(Steps("child", {0.1, 0.2}));
        log.push_back("after start");
        co_await Wait(1);
    };
    host.StartRoutine(starter());
    scene.Advance(0.2);
    EXPECT_EQ(log, (std::vector<std::string>{"child@start", "after start", "child@12"}));
    // Ends both the starter, still in its one-second wait, and the child, whose second wait would
    // have ended in step 24. The log therefore stays at three lines.
    host.StopAllRoutines();
    scene.Advance(1);
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(RoutineTest, DestroyingTheObjectEndsItsRoutinesForGood) {
    bool freed = false;
    auto guarded = [&]() -> Routine {
        FrameGuard g{&freed};
        co_await Wait(0.1);
        log.push_back("resumed");
    };
    host.StartRoutine(guarded());
    other.StartRoutine(Steps("other", {0.1}));
    scene.Destroy(obj);
    EXPECT_TRUE(freed);
    scene.Advance(0.5);
    EXPECT_EQ(log, (std::vector<std::string>{"other@start", "other@6"}));
}

TEST_F(RoutineTest, ARoutineThatDestroysItsOwnObjectIsNotResumedAgain) {
    auto selfDestroy = [&]() -> Routine {
        co_await Wait(0.1);
        // The routine's own frame must outlast this call, as the next line still runs in it; the
        // following wait is where it ends.
        scene.Destroy(obj);
        log.push_back("destroyed");
        co_await Wait(0.1);
        log.push_back("never");
    };
    host.StartRoutine(selfDestroy());
    scene.Advance(0.5);
    EXPECT_EQ(log, (std::vector<std::string>{"destroyed"}));
    EXPECT_EQ(scene.scheduler().Count(), 0);
}

TEST_F(RoutineTest, ARoutineThatEndsAtOnceGivesNoId) {
    auto instant = [&]() -> Routine {
        log.push_back("ran");
        // With no co_await in the body, this is what makes the lambda a coroutine.
        co_return;
    };
    // An id of 0 means that nothing is left to stop: the routine finished inside the call and was
    // not kept by the scheduler.
    EXPECT_EQ(host.StartRoutine(instant()), 0u);
    EXPECT_EQ(log, (std::vector<std::string>{"ran"}));
    EXPECT_EQ(scene.scheduler().Count(), 0);
}

// At double speed one scene second passes in half a real second, which is 30 steps. A wait in real
// time would still be pending here.
TEST_F(RoutineTest, WaitsAreInScaledSceneTime) {
    scene.timeScale = 2;
    host.StartRoutine(Steps("r", {1}));
    scene.Advance(0.5);
    EXPECT_EQ(log.back(), "r@30");
}

}  // namespace
}  // namespace engine
