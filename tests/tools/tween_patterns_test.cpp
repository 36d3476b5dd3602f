/*
 * Drives the tween bench by its keys: p pulses the icon's scale, t turns it and s stops the pulse
 * and restores the scale. Tests press keys, advance the scene's clock and read the icon and the
 * count of running tweens.
 */
#include "tools/tween_patterns.hpp"

#include <gtest/gtest.h>

#include "engine/engine.hpp"

namespace ludo {
namespace {

class TweenBenchTest : public testing::Test {
protected:
    void SetUp() override {
        icon = &scene.CreateObject("DiceIcon");
        icon->localScale = {0.6f, 0.6f, 0};
        bench = &scene.CreateObject("TweenPatterns").AddComponent<TweenPatterns>();
        bench->zorvikIconGO = icon;
        bench->tweenType = engine::Ease::OutCirc;
        scene.Begin();
    }
    // A queued key is acted on in the next step, so each call takes one frame.
    void Press(const char* key) {
        scene.QueueKey(key);
        scene.Step(1.0 / 60);
    }
    engine::HeadlessDevices devices;
    engine::Scene scene{devices.Get()};
    engine::SceneObject* icon = nullptr;
    TweenPatterns* bench = nullptr;
};

TEST_F(TweenBenchTest, PThenSStopsThePulseWithTheIconAtRest) {
    Press("p");
    scene.Advance(0.4);
    EXPECT_LT(icon->localScale.x, 0.59f);  // pulsing towards 0.5
    Press("s");
    EXPECT_FALSE(scene.tweens().IsTweening(*icon));
    // Time for a surviving tween to move the icon again.
    scene.Advance(2.5);
    EXPECT_EQ(icon->localScale, (engine::Vec3{0.6f, 0.6f, 0}));
}

TEST_F(TweenBenchTest, PTwiceRunsTwoScaleTweensForEver) {
    Press("p");
    Press("p");
    EXPECT_EQ(scene.tweens().Count(), 2);
    scene.Advance(5.3);  // past several repeats
    EXPECT_EQ(scene.tweens().Count(), 2);
    // Both tweens pulse between 0.6 and 0.5, so together they must not shrink the icon further.
    EXPECT_LT(icon->localScale.x, 0.6f);
    EXPECT_GE(icon->localScale.x, 0.5f - 1e-4f);
}

TEST_F(TweenBenchTest, TAfterSTurnsTheIconAndKeepsItsScale) {
    Press("p");
    scene.Advance(0.3);
    Press("s");
    Press("t");
    scene.Advance(0.5);
    EXPECT_GT(icon->rotation, 5.0f);
    EXPECT_LT(icon->rotation, 20.0f);
    EXPECT_EQ(icon->localScale, (engine::Vec3{0.6f, 0.6f, 0}));
    // Without the restart the angle would pass 20.
    scene.Advance(1.0);  // a new turn from the start each second
    EXPECT_LT(icon->rotation, 20.0f);
    EXPECT_TRUE(scene.tweens().IsTweening(*icon));
}

TEST_F(TweenBenchTest, KeysActInTheFrameTheyWentDownOnly) {
    scene.QueueKey("p");
    scene.QueueKey("t");
    scene.Step(1.0 / 60);
    EXPECT_EQ(scene.tweens().Count(), 2);
    // Many frames later the count is unchanged, so a key press does not repeat.
    scene.Advance(0.5);
    EXPECT_EQ(scene.tweens().Count(), 2);
}

}  // namespace
}  // namespace ludo
