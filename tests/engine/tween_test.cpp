/*
 * Checks the easing functions and the tweens that animate an object's position, scale, rotation
 * and colour. A tween is started through the scene's Tweens, shaped by chained calls such as
 * SetEase, SetDelay, SetLoop and OnComplete, and then does its work as the scene steps. The tests
 * therefore set a tween up, move time on with Step or Advance, and read the object's fields back.
 * Table-driven tests further down pin NextEventTime, the frame in which a tween ends and the way
 * RotateTo turns. Scenes are not shared between tests or table rows, so no tween carries over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <ostream>

#include "engine/engine.hpp"

namespace engine {
namespace {

constexpr float kTol = 1e-4f;

// ---- Eases -----------------------------------------------------------------------------------

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOneOrBackAtTheStart) {
    // Punch has to stay the last enumerator for this loop to reach the whole enumeration; an ease
    // added after it would be skipped here.
    for (int i = 0; i <= static_cast<int>(Ease::Punch); ++i) {
        const auto e = static_cast<Ease>(i);
        // Shake and Punch are the two eases that finish at 0, so a tween using them leaves the
        // value where it began. EndsAtStart must agree with the curve itself, which is why both
        // are tested against the same flag.
        const bool backToStart = e == Ease::Shake || e == Ease::Punch;
        EXPECT_NEAR(ease::Evaluate(e, 0), 0, kTol) << "ease " << i;
        EXPECT_NEAR(ease::Evaluate(e, 1), backToStart ? 0 : 1, kTol) << "ease " << i;
        EXPECT_EQ(EndsAtStart(e), backToStart) << "ease " << i;
    }
}

TEST(EaseTest, EveryEaseHasItsOwnNameThatFindsItAgain) {
    std::vector<std::string_view> seen;
    for (Ease e : AllEases()) {
        const std::string_view name = EaseName(e);
        ASSERT_FALSE(name.empty()) << static_cast<int>(e);
        // Looks among the names met so far, before this one is added, so a count above 0 means two
        // eases share a name.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), name), 0) << name;
        seen.push_back(name);
        EXPECT_EQ(EaseFromName(name), e) << name;
    }
    // With the names already shown to be distinct, the size proves that AllEases leaves out none
    // of the kEaseCount eases.
    EXPECT_EQ(seen.size(), static_cast<size_t>(kEaseCount));
    // The names follow the enumeration, whatever the case of the asking.
    EXPECT_EQ(EaseName(Ease::OutCirc), "OutCirc");
    EXPECT_EQ(EaseName(Ease::InOutElastic), "InOutElastic");
    EXPECT_EQ(EaseFromName("punch"), Ease::Punch);
    EXPECT_EQ(EaseFromName("OUTBOUNCE"), Ease::OutBounce);
    // A lookup must match the whole name: a prefix, a longer word and a trailing space all give
    // nullopt, as does the empty string.
    for (const char* unknown : {"", "Out", "OutCircle", "Linear "}) EXPECT_EQ(EaseFromName(unknown), std::nullopt) << unknown;
}

TEST(EaseTest, InEasesLagAndOutEasesLeadLinear) {
    // The column decides the expectation below: In first, Out second, InOut third. A new family
    // must keep that order.
    const Ease families[][3] = {
        {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},    {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
        {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart}, {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},
        {Ease::InSine, Ease::OutSine, Ease::InOutSine},    {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
        {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},
    };
    for (const auto& f : families) {
        SCOPED_TRACE(static_cast<int>(f[0]));
        // For the quadratic family the three values at 0.25 are 0.0625, 0.4375 and 0.125. The
        // comparisons are strict, so a curve that fell back to linear would fail.
        EXPECT_LT(ease::Evaluate(f[0], 0.25f), 0.25f);
        EXPECT_GT(ease::Evaluate(f[1], 0.25f), 0.25f);
        EXPECT_LT(ease::Evaluate(f[2], 0.25f), 0.25f);
        // An InOut ease crosses the linear line at the middle, which is why it is below at 0.25
        // and above at 0.75.
        EXPECT_NEAR(ease::Evaluate(f[2], 0.5f), 0.5f, kTol);
        EXPECT_GT(ease::Evaluate(f[2], 0.75f), 0.75f);
    }
}

TEST(EaseTest, PunchReachesTheTargetEarlySwingsBackPastTheStartAndDiesOut) {
    float peak = 0, peakAt = 0, lowest = 0, lateSwing = 0;
    // 900 samples put one exactly on 1/9 (i = 100). The next, 101/900 = 0.1122, is already beyond
    // the 0.1121 allowed for peakAt below.
    for (int i = 0; i <= 900; ++i) {
        const float t = i / 900.0f;
        const float v = ease::Punch(t);
        if (v > peak) peak = v, peakAt = t;
        lowest = std::min(lowest, v);
        // Takes the magnitude, so a late swing to either side of the start counts.
        if (t >= 0.5f) lateSwing = std::max(lateSwing, std::abs(v));
    }
    EXPECT_NEAR(peak, 1, 1e-3);
    EXPECT_LE(peakAt, 1.0f / 9.0f + 1e-3f);
    EXPECT_LT(lowest, -0.05f);        // past the start
    // lowest is negative, so -lowest is the depth of the swing back. The second half may reach
    // less than half of that depth.
    EXPECT_LT(lateSwing, 0.5f * -lowest);  // dying oscillation
    EXPECT_EQ(ease::Punch(1), 0);
}

// ---- Tweens on a scene -----------------------------------------------------------------------

class TweenTest : public testing::Test {
protected:
    // The scene must be declared before obj and tweens: members are initialised in declaration
    // order and both references are taken from it.
    Scene scene;
    SceneObject& obj = scene.CreateObject("Obj");
    Tweens& tweens = scene.tweens();
};

TEST_F(TweenTest, MovesAlongTheEaseAndCompletesOnceAtTheEnd) {
    int completed = 0;
    tweens.MoveLocal(obj, {2, 4, 0}, 1).OnComplete([&] { ++completed; });
    EXPECT_TRUE(tweens.IsTweening(obj));
    scene.Advance(0.5);
    // Half of one second gives half of the way to {2, 4, 0}, since a tween with no SetEase runs
    // linearly.
    EXPECT_NEAR(obj.localPosition.x, 1, kTol);
    EXPECT_NEAR(obj.localPosition.y, 2, kTol);
    EXPECT_EQ(completed, 0);
    scene.Advance(0.5);
    // Compared exactly, unlike the halfway values: the last update must land on the target itself,
    // without rounding left over.
    EXPECT_EQ(obj.localPosition, (Vec3{2, 4, 0}));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tweens.IsTweening(obj));
    // More time after the end must not run the callback a second time.
    scene.Advance(1);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, PunchScaleReachesTheTargetInTheFirstNinthAndEndsAtTheStart) {
    tweens.Scale(obj, {2, 2, 2}, 0.9f).SetEase(Ease::Punch);
    float peak = 0;
    // 0.1 s is one ninth of the 0.9 s tween, so the sixth step lands on the peak of the punch.
    for (int i = 0; i < 6; ++i) {  // 0.1 seconds
        scene.Step(1.0 / 60);
        peak = std::max(peak, obj.localScale.x);
    }
    EXPECT_NEAR(peak, 2, 0.01);
    // 0.1 s and 0.8 s make up the full duration. The scale is then exactly the starting 1, not the
    // 2 given as the target.
    scene.Advance(0.8);
    EXPECT_EQ(obj.localScale, (Vec3{1, 1, 1}));
    EXPECT_FALSE(tweens.IsTweening(obj));
}

TEST_F(TweenTest, ZeroDurationCompletesInTheNextStep) {
    int completed = 0;
    // The callback is attached after MoveLocal has returned, so completing inside MoveLocal would
    // miss it. The work has to wait for the step.
    tweens.MoveLocal(obj, {3, 0, 0}, 0).OnComplete([&] { ++completed; });
    scene.Step(1.0 / 60);
    EXPECT_EQ(obj.localPosition.x, 3);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, LoopRestartsFromTheStartValueAndNeverCompletes) {
    // A start other than 0 shows that a new pass goes back to the value the tween began with, not
    // to zero.
    obj.localPosition = {1, 0, 0};
    int completed = 0;
    tweens.MoveLocal(obj, {2, 0, 0}, 1).SetLoop().OnComplete([&] { ++completed; });
    scene.Advance(1.5);
    // 1.5 s is halfway through the second pass from 1 to 2. At 2.25 s the third pass is a quarter
    // done, hence 1.25 below.
    EXPECT_NEAR(obj.localPosition.x, 1.5, kTol);
    scene.Advance(0.75);
    EXPECT_NEAR(obj.localPosition.x, 1.25, kTol);
    scene.Advance(10);
    EXPECT_TRUE(tweens.IsTweening(obj));
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, DelayHoldsTheValueAndTheStartIsTakenWhenTheTweenBegins) {
    tweens.MoveLocal(obj, {10, 0, 0}, 1).SetDelay(1);
    scene.Advance(0.5);
    EXPECT_TRUE(tweens.IsTweening(obj));
    EXPECT_EQ(obj.localPosition.x, 0);
    obj.localPosition.x = 4;  // moved while the tween waits
    scene.Advance(1.0);
    // At 1.5 s the tween has run for half a second from 4, so x is 4 + 6 / 2 = 7. Had the start
    // been taken when the tween was made, x would be 5.
    EXPECT_NEAR(obj.localPosition.x, 7, kTol);
    scene.Advance(0.5);
    EXPECT_EQ(obj.localPosition.x, 10);
}

TEST_F(TweenTest, TheTweenStartedLastOnAPropertyDecidesAndStartsWhereTheOtherLeftIt) {
    tweens.MoveLocal(obj, {10, 0, 0}, 1);
    scene.Advance(0.5);
    tweens.MoveLocal(obj, {0, 0, 0}, 1);
    // The second starts from where the first puts x in the next step (31/60 of the way to 10);
    // the first ends half a second later, but the second still decides.
    scene.Advance(0.5);
    // The start is 5.167 and the target 0, so half a second later x is about 2.583. Had the first
    // tween decided, x would be 10 here.
    EXPECT_NEAR(obj.localPosition.x, 10 * 31 / 60.0 / 2, kTol);
    scene.Advance(0.5);
    EXPECT_EQ(obj.localPosition.x, 0);
}

TEST_F(TweenTest, CancelStopsOneObjectsTweensWhereTheyAre) {
    SceneObject& other = scene.CreateObject("Other");
    int completed = 0;
    tweens.MoveLocal(obj, {1, 0, 0}, 1).OnComplete([&] { ++completed; });
    tweens.Scale(obj, {3, 3, 3}, 1).OnComplete([&] { ++completed; });
    tweens.MoveLocal(other, {1, 0, 0}, 1).OnComplete([&] { ++completed; });
    scene.Advance(0.5);
    // Both tweens of obj stop at their halfway values, 0.5 for x and 2 for the scale. Their
    // callbacks do not run, so the single completion counted below belongs to other.
    tweens.Cancel(obj);
    EXPECT_FALSE(tweens.IsTweening(obj));
    EXPECT_TRUE(tweens.IsTweening(other));
    scene.Advance(1);
    EXPECT_NEAR(obj.localPosition.x, 0.5, kTol);
    EXPECT_NEAR(obj.localScale.x, 2, kTol);
    EXPECT_EQ(other.localPosition.x, 1);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, CancelAllWithCompletionJumpsToTheEndsAndRunsEachCallbackOnce) {
    SceneObject& waiting = scene.CreateObject("Waiting");
    SceneObject& looping = scene.CreateObject("Looping");
    SceneObject& punched = scene.CreateObject("Punched");
    int completed = 0;
    // The four tweens are in different states when they are finished early: running, still
    // delayed, looping and punching.
    tweens.MoveLocal(obj, {4, 0, 0}, 1).OnComplete([&] { ++completed; });
    tweens.Scale(waiting, {3, 3, 3}, 1).SetDelay(5).OnComplete([&] { ++completed; });
    tweens.MoveLocal(looping, {1, 0, 0}, 1).SetLoop().OnComplete([&] { ++completed; });
    tweens.Scale(punched, {2, 2, 2}, 1).SetEase(Ease::Punch).OnComplete([&] { ++completed; });
    scene.Advance(0.25);
    tweens.CancelAll(true);
    // The looping tween completes here too, although left to itself it would go on for ever.
    EXPECT_EQ(completed, 4);
    EXPECT_EQ(obj.localPosition.x, 4);
    EXPECT_EQ(waiting.localScale, (Vec3{3, 3, 3}));
    EXPECT_EQ(looping.localPosition.x, 1);
    // A punch ends where it started, so jumping to its end restores scale 1 instead of setting 2.
    EXPECT_EQ(punched.localScale, (Vec3{1, 1, 1}));
    EXPECT_EQ(tweens.Count(), 0);
    // Goes beyond the 5 s delay and 1 s duration of the waiting tween, so one that was still
    // queued would show up as a fifth completion.
    scene.Advance(6);
    EXPECT_EQ(completed, 4);
}

TEST_F(TweenTest, CancelAllWithoutCompletionLeavesValuesAndRunsNoCallback) {
    int completed = 0;
    tweens.MoveLocal(obj, {4, 0, 0}, 1).OnComplete([&] { ++completed; });
    scene.Advance(0.25);
    tweens.CancelAll(false);
    scene.Advance(1);
    // A quarter of the way to 4 is 1, and the second that follows must not move it.
    EXPECT_NEAR(obj.localPosition.x, 1, kTol);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(tweens.IsTweening(obj));
}

TEST_F(TweenTest, TweensStartedByCallbacksDuringCancelAllSurviveIt) {
    int chained = 0;
    tweens.MoveLocal(obj, {1, 0, 0}, 1).OnComplete([&] {
        // This tween joins the list while CancelAll is still working through it. It must be
        // neither finished nor dropped with the others.
        tweens.Scale(obj, {2, 2, 2}, 1).OnComplete([&] { ++chained; });
    });
    // No step has run yet, so a tween that was never updated must also jump to its target.
    tweens.CancelAll(true);
    EXPECT_EQ(obj.localPosition.x, 1);
    EXPECT_TRUE(tweens.IsTweening(obj));
    // The extra 0.1 s leaves room for the frame in which the chained tween begins.
    scene.Advance(1.1);
    EXPECT_EQ(obj.localScale, (Vec3{2, 2, 2}));
    EXPECT_EQ(chained, 1);
}

TEST_F(TweenTest, ATweenStartedByACompletionCallbackRunsToItsEnd) {
    tweens.MoveLocal(obj, {1, 0, 0}, 0.5f).OnComplete([&] { tweens.MoveLocal(obj, {0, 0, 0}, 0.5f); });
    scene.Advance(0.75);
    // The way back starts in or just after the frame that ended the way out. One frame is 1/60 of
    // a second, or 0.033 of this half-second distance, which the tolerance of 0.05 covers.
    EXPECT_NEAR(obj.localPosition.x, 0.5, 0.05);
    scene.Advance(0.3);
    EXPECT_EQ(obj.localPosition.x, 0);
}

// Does nothing when called; what matters to NextEventTime is that a callback is set.
void Nop() {}

// The simulation skips the frames between these times, so each change to a tween must show in it.
TEST(TweenEventsTest, NextEventTimeIsTheNextStartOrEndWithACallback) {
    // Infinity stands for no event ahead.
    constexpr double kNone = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        // Sets tweens up on a fresh scene and returns the time NextEventTime must give.
        std::function<double(Scene&, SceneObject&)> setup;
    };
    const Case cases[] = {
        {"nothing", [](Scene&, SceneObject&) { return kNone; }},
        {"started, not yet updated", [](Scene& s, SceneObject& o) { s.tweens().MoveLocal(o, {1, 0, 0}, 1); return 0.0; }},
        {"delayed", [](Scene& s, SceneObject& o) {
             s.tweens().MoveLocal(o, {1, 0, 0}, 1).SetDelay(0.5f).OnComplete(Nop);
             s.Step(1.0 / 60);
             // The start at 0.5 s comes before the end at 1.5 s, so the start is the next event.
             return 0.5;
         }},
        {"running, no callback", [](Scene& s, SceneObject& o) {
             s.tweens().MoveLocal(o, {1, 0, 0}, 1);
             s.Step(1.0 / 60);
             // An end that nobody is told about is not an event.
             return kNone;
         }},
        {"running with a callback", [](Scene& s, SceneObject& o) {
             s.tweens().MoveLocal(o, {1, 0, 0}, 1).OnComplete(Nop);
             s.Step(1.0 / 60);
             // The end is counted from time 0, so the step already taken is part of the duration.
             return 1.0;
         }},
        {"looping with a callback", [](Scene& s, SceneObject& o) {
             s.tweens().MoveLocal(o, {1, 0, 0}, 1).SetLoop().OnComplete(Nop);
             s.Step(1.0 / 60);
             return kNone;
         }},
        {"callback given once running", [](Scene& s, SceneObject& o) {
             Tween& t = s.tweens().MoveLocal(o, {1, 0, 0}, 1);
             s.Step(1.0 / 60);
             // The reference from MoveLocal is used after a step here and in the next two cases,
             // so it must stay valid while the tween runs.
             t.OnComplete(Nop);
             return 1.0;
         }},
        {"callback taken away once running", [](Scene& s, SceneObject& o) {
             Tween& t = s.tweens().MoveLocal(o, {1, 0, 0}, 1).OnComplete(Nop);
             s.Step(1.0 / 60);
             t.OnComplete(nullptr);
             return kNone;
         }},
        {"loop set once running", [](Scene& s, SceneObject& o) {
             Tween& t = s.tweens().MoveLocal(o, {1, 0, 0}, 1).OnComplete(Nop);
             s.Step(1.0 / 60);
             t.SetLoop();
             return kNone;
         }},
        {"cancelled", [](Scene& s, SceneObject& o) {
             s.tweens().MoveLocal(o, {1, 0, 0}, 1).OnComplete(Nop);
             s.tweens().Scale(o, {2, 2, 2}, 1).SetDelay(0.5f);
             s.Step(1.0 / 60);
             // Both the end due at 1 s and the delayed start due at 0.5 s must disappear.
             s.tweens().Cancel(o);
             return kNone;
         }},
        {"all finished at once", [](Scene& s, SceneObject& o) {
             s.tweens().MoveLocal(o, {1, 0, 0}, 1).OnComplete(Nop);
             s.tweens().Scale(o, {2, 2, 2}, 1).SetDelay(0.5f);
             s.Step(1.0 / 60);
             s.tweens().CancelAll(true);
             return kNone;
         }},
        {"the earliest of several", [](Scene& s, SceneObject& o) {
             s.tweens().MoveLocal(o, {1, 0, 0}, 1).OnComplete(Nop);
             s.tweens().Scale(o, {2, 2, 2}, 0.5f).OnComplete(Nop);
             // Ends first, at 0.25 s, but has no callback, so the answer remains 0.5.
             s.tweens().RotateBy(o, 90, 0.25f);
             s.Step(1.0 / 60);
             return 0.5;
         }},
        {"started by a callback", [](Scene& s, SceneObject& o) {
             // The zero-length move completes in the first step, and the delay of the tween it
             // starts counts from the end of that step: 1/60 + 0.25.
             s.tweens().MoveLocal(o, {1, 0, 0}, 0).OnComplete([&s, &o] { s.tweens().Scale(o, {2, 2, 2}, 1).SetDelay(0.25f); });
             s.Step(1.0 / 60);
             return 1.0 / 60 + 0.25f;
         }},
    };
    for (const Case& c : cases) {
        Scene scene;
        SceneObject& obj = scene.CreateObject("Obj");
        const double expected = c.setup(scene, obj);
        // Infinity minus infinity is not a number, so a tolerance is of no use and the two are
        // compared for equality.
        if (std::isinf(expected))
            EXPECT_EQ(scene.tweens().NextEventTime(), expected) << c.name;
        else
            EXPECT_NEAR(scene.tweens().NextEventTime(), expected, 1e-6) << c.name;
    }
}

// The game's durations are floats, a hair longer than their decimal value: n frames' worth of tween
// ends in its n-th frame, and n frames' worth of delay starts it in its n-th frame.
TEST(TweenFramesTest, FloatDurationsAndDelaysTakeTheirWholeNumberOfFrames) {
    struct Case {
        float duration, delay;  // seconds
        int endFrame;           // the 1/60 s step in which the callback runs
    };
    // 0.3f is about 0.30000001, yet must end in frame 18, not 19. A real fraction of a frame still
    // rounds up: 0.31 s is 18.6 frames, so 19. Delay and duration add up, 18 + 18 = 36.
    const Case cases[] = {{0.3f, 0, 18}, {0.1f, 0, 6}, {0.7f, 0, 42}, {2.3f, 0, 138},
                          {0.3f, 0.3f, 36}, {0, 0.7f, 42}, {0.31f, 0, 19}};
    for (const Case& c : cases) {
        Scene scene;
        SceneObject& obj = scene.CreateObject("Obj");
        // 0 means not ended yet. The loop below gives up after 400 frames, well beyond the longest
        // case of 138, so a lost callback fails the test instead of hanging it.
        int endedIn = 0;
        scene.tweens().MoveLocal(obj, {1, 0, 0}, c.duration).SetDelay(c.delay).OnComplete([&] {
            // The callback runs inside a step that FrameCount does not include yet, so 17 finished
            // frames mean the 18th.
            endedIn = static_cast<int>(scene.FrameCount()) + 1;
        });
        while (endedIn == 0 && scene.FrameCount() < 400) scene.Step(1.0 / 60);
        EXPECT_EQ(endedIn, c.endFrame) << c.duration << " s after " << c.delay << " s";
    }
}

struct TurnCase {
    // readAs is start brought into the range from 0 up to 360, and it is where the turn begins.
    // end is requested, or requested moved by 360 when that is nearer to readAs.
    float start, readAs, requested, end;  // degrees
};
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.start << " -> " << c.requested; }

class RotateToTest : public TweenTest, public testing::WithParamInterface<TurnCase> {};

TEST_P(RotateToTest, TurnsToTheRequestedAngleMovedByOneTurnWhenThatIsNearer) {
    const TurnCase c = GetParam();
    obj.rotation = c.start;
    tweens.RotateTo(obj, c.requested, 1);
    scene.Advance(0.5);
    // The middle value shows where the turn began: for -90 to 180 it is (270 + 180) / 2 = 225,
    // where turning from -90 itself would give 45.
    EXPECT_NEAR(obj.rotation, (c.readAs + c.end) / 2, 1e-3);
    scene.Advance(0.5);
    EXPECT_NEAR(obj.rotation, c.end, 1e-3);
}

// From 350 to 10 the distance is 340, but to 370 it is 20, so the turn ends at 370. The shift is
// one turn at most: -720 from 0 becomes -360, not 0.
INSTANTIATE_TEST_SUITE_P(OneTurnRule, RotateToTest,
                         testing::Values(TurnCase{0, 0, -720, -360}, TurnCase{0, 0, 720, 360}, TurnCase{350, 350, 10, 370},
                                         TurnCase{10, 10, 350, -10}, TurnCase{0, 0, 0, 0}, TurnCase{0, 0, 90, 90},
                                         TurnCase{0, 0, 270, -90}, TurnCase{-360, 0, 0, 0},
                                         TurnCase{720, 0, 90, 90}, TurnCase{-90, 270, 180, 180},
                                         TurnCase{370, 10, 0, 0}));

TEST_F(TweenTest, RotateByTurnsByTheAngleFromWhereTheObjectIs) {
    obj.rotation = 30;
    tweens.RotateBy(obj, 720, 1);
    scene.Advance(0.5);
    // Unlike RotateTo, the angle is taken as given, so two whole turns are really made: 30 + 360
    // halfway and 30 + 720 at the end.
    EXPECT_NEAR(obj.rotation, 390, 1e-3);
    scene.Advance(0.5);
    EXPECT_NEAR(obj.rotation, 750, 1e-3);
}

TEST_F(TweenTest, ColourTweensReachTheTargetColour) {
    auto& sprite = obj.AddComponent<SpriteRenderer>();
    auto& image = obj.AddComponent<UIImage>();
    image.color = {0, 0, 0, 0};
    // ColorTo is handed the field to write to. Two colour tweens on one object run side by side
    // because they drive different fields.
    tweens.ColorTo(obj, sprite.color, {1, 0, 0, 1}, 1);
    tweens.ColorTo(obj, image.color, {0, 1, 0, 1}, 1);
    scene.Advance(0.5);
    EXPECT_NEAR(sprite.color.g, 0.5, kTol);
    EXPECT_NEAR(image.color.a, 0.5, kTol);
    scene.Advance(0.5);
    EXPECT_EQ(sprite.color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(image.color, (Color{0, 1, 0, 1}));
}

}  // namespace
}  // namespace engine
