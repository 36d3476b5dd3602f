#include "platform/letterbox.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/frontend.hpp"

namespace ludo::platform {
namespace {

// Window sizes in points with the renderer's pixels: the reference canvas is fitted, centred, and a
// tap on the window lands on the reference pixel under it.
TEST(Letterbox, WindowPointsToReferencePixels) {
    struct Case {
        const char* what;
        int winW, winH, pixW, pixH;
        engine::Vec2 window;     // a tap, window points
        engine::Vec2 reference;  // where it lands
    };
    const Case cases[] = {
        {"reference size", 480, 854, 480, 854, {240, 427}, {240, 427}},
        {"default window", 540, 960, 540, 960, {0, 0}, {0, 0}},
        {"default window, far corner", 540, 960, 540, 960, {539, 959}, {479.1f, 854 * 959 / 960.0f}},
        {"double density", 540, 960, 1080, 1920, {270, 480}, {240, 427}},
        {"wide: bars left and right", 1000, 854, 1000, 854, {260, 100}, {0, 100}},
        {"wide, right edge of content", 1000, 854, 1000, 854, {740, 854}, {480, 854}},
        {"tall: bars top and bottom", 480, 1054, 480, 1054, {120, 100}, {120, 0}},
        {"tall, double density", 480, 1054, 960, 2108, {120, 527}, {120, 427}},
        {"half size", 240, 427, 240, 427, {60, 100}, {120, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = WindowToReference(c.window, c.winW, c.winH, c.pixW, c.pixH);
        ASSERT_TRUE(r);
        EXPECT_NEAR(r->x, c.reference.x, 0.6f);
        EXPECT_NEAR(r->y, c.reference.y, 0.6f);
    }
}

TEST(Letterbox, TapsOnTheBarsAreDropped) {
    EXPECT_FALSE(WindowToReference({100, 400}, 1000, 854, 1000, 854));   // left bar
    EXPECT_FALSE(WindowToReference({900, 400}, 1000, 854, 1000, 854));   // right bar
    EXPECT_FALSE(WindowToReference({240, 50}, 480, 1054, 480, 1054));    // top bar
    EXPECT_FALSE(WindowToReference({240, 1040}, 480, 1054, 480, 1054));  // bottom bar
    EXPECT_FALSE(WindowToReference({10, 10}, 0, 0, 0, 0));
}

TEST(Letterbox, FitKeepsTheAspectOnWholePixels) {
    for (auto [w, h] : {std::pair{540, 960}, {1920, 1080}, {481, 2000}, {333, 333}}) {
        const Letterbox lb = FitLetterbox(w, h);
        EXPECT_NEAR(lb.width / lb.height, 480.0f / 854.0f, 1e-4f);
        EXPECT_TRUE(lb.width <= w + 0.01f && lb.height <= h + 0.01f);
        EXPECT_TRUE(std::abs(lb.width - w) < 1 || std::abs(lb.height - h) < 1) << "fills one side";
        EXPECT_EQ(lb.x, std::floor(lb.x));
        EXPECT_EQ(lb.y, std::floor(lb.y));
        // Canvas centre is the content's centre.
        const engine::Vec2 c = lb.CanvasToPixels({0, 0});
        EXPECT_NEAR(c.x, lb.x + lb.width / 2, 1e-3f);
        EXPECT_NEAR(c.y, lb.y + lb.height / 2, 1e-3f);
    }
}

TEST(Keys, LowerCaseNames) {
    const std::pair<SDL_Keycode, const char*> cases[] = {
        {SDLK_SPACE, "space"}, {SDLK_RETURN, "return"}, {SDLK_KP_ENTER, "return"}, {SDLK_ESCAPE, "escape"},
        {SDLK_1, "1"},         {SDLK_4, "4"},           {SDLK_KP_3, "3"},         {SDLK_a, "a"},
        {SDLK_p, "p"},         {SDLK_LEFT, "left"},
    };
    for (auto [key, name] : cases) EXPECT_EQ(KeyName(key), name);
}

}  // namespace
}  // namespace ludo::platform
