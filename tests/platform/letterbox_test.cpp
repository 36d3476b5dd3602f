#include "platform/letterbox.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/frontend.hpp"

namespace ludo::platform {
namespace {

// Window sizes in points with the renderer's pixels: the reference canvas is fitted, centred, and a
// tap on the window lands on the reference pixel under it. A landscape canvas is as wide as the
// window, its reference pixels running left of 0 and right of 480 about the portrait column.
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
        {"landscape: the portrait column in the middle", 1000, 854, 1000, 854, {260, 100}, {0, 100}},
        {"landscape, right edge of the column", 1000, 854, 1000, 854, {740, 854}, {480, 854}},
        {"landscape, left edge of the canvas", 1280, 720, 1280, 720, {0, 0}, {-(854 * 1280 / 720.0f - 480) / 2, 0}},
        {"landscape, far corner, double density", 960, 540, 1920, 1080, {959, 539},
         {480 + (854 * 1920 / 1080.0f - 480) / 2 - 2 * 854 / 1080.0f, 854 - 2 * 854 / 1080.0f}},
        {"wider than the widest canvas: bars left and right", 2400, 854, 2400, 854, {176, 427}, {240 - 854 * 2.4f / 2 + 1, 427}},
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
    EXPECT_FALSE(WindowToReference({100, 400}, 2400, 854, 2400, 854));   // left bar
    EXPECT_FALSE(WindowToReference({2300, 400}, 2400, 854, 2400, 854));  // right bar
    EXPECT_FALSE(WindowToReference({100, 400}, 480, 480, 480, 480));     // a square window is portrait: left bar
    EXPECT_FALSE(WindowToReference({240, 50}, 480, 1054, 480, 1054));    // top bar
    EXPECT_FALSE(WindowToReference({240, 1040}, 480, 1054, 480, 1054));  // bottom bar
    EXPECT_FALSE(WindowToReference({10, 10}, 0, 0, 0, 0));
}

TEST(Letterbox, FitKeepsTheAspectOnWholePixels) {
    struct Case {
        int w, h;
        float canvasWidth;  // reference pixels
    };
    for (const Case& fit : {Case{540, 960, 480}, {481, 2000, 480}, {333, 333, 480}, {1920, 1080, 854 * 16 / 9.0f},
                            {1281, 1280, 854 * 1281 / 1280.0f}, {3000, 1000, 854 * 2.4f}}) {
        const int w = fit.w, h = fit.h;
        const Letterbox lb = FitLetterbox(w, h);
        EXPECT_NEAR(lb.canvasWidth, fit.canvasWidth, 1e-2f);
        EXPECT_NEAR(lb.width / lb.height, fit.canvasWidth / 854.0f, 1e-4f);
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
