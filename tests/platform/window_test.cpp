// The desktop window: its smallest size and icon, and what a letterboxed window shows on its bars.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

#include "fresh_folder.hpp"
#include "app/game_scene.hpp"
#include "engine/engine.hpp"
#include "platform/frontend.hpp"

namespace ludo::platform {
namespace {

namespace fs = std::filesystem;

TEST(Window, HasASmallestSizeAndThePawnAsItsIcon) {
    ASSERT_EQ(SDL_VideoInit("dummy"), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("Ludo", 0, 0, 540, 960, SDL_WINDOW_RESIZABLE);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    FrontendOptions options;
    options.icon = fs::path(LUDO_SOURCE_DIR) / "assets/art/logo_pawn.svg";
    engine::LogCapture log;
    ConfigureWindow(window, options);
    int w = 0, h = 0;
    SDL_GetWindowMinimumSize(window, &w, &h);
    EXPECT_EQ(w, 360);
    EXPECT_EQ(h, 640);
    SDL_SetWindowSize(window, 200, 300);  // a drag below the smallest size stops there
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 360);
    EXPECT_EQ(h, 640);
    EXPECT_TRUE(log.Lines().empty());

    options.icon = fs::path(LUDO_SOURCE_DIR) / "assets/art/no_such_picture.svg";
    ConfigureWindow(window, options);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("No window icon: cannot read"), std::string::npos) << log.Lines()[0];
    SDL_DestroyWindow(window);
    SDL_VideoQuit();
    SDL_Quit();
}

// The pixel at (x, y) of a PNG file, as 0xRRGGBB.
unsigned PixelOf(const fs::path& png, int x, int y) {
    SDL_Surface* loaded = IMG_Load(png.string().c_str());
    if (!loaded) return 0xFF000000u;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    const Uint32 px = static_cast<const Uint32*>(argb->pixels)[y * argb->pitch / 4 + x];
    SDL_FreeSurface(argb);
    SDL_FreeSurface(loaded);
    return px & 0xFFFFFFu;
}

TEST(Window, TheBarsOfAWideWindowTakeTheThemesBackground) {
    const fs::path dir = test::FreshFolder("window");
    ASSERT_FALSE(dir.empty());
    FrontendOptions options;
    options.headless = true;
    options.width = 2400;  // wider than the widest landscape canvas
    options.height = 720;
    options.assetsRoot = fs::path(LUDO_SOURCE_DIR) / "assets";
    std::string error;
    auto frontend = Frontend::Open(options, &error);
    ASSERT_TRUE(frontend) << error;
    engine::FolderResources resources(LUDO_SOURCE_DIR);
    engine::HeadlessDevices dev;
    dev.resources = &resources;
    engine::Devices devices = dev.Get();
    frontend->FillScreenSize(devices);
    engine::Scene scene(devices);
    app::BuildGameScene(scene);
    scene.Step(1.0 / 60);
    auto shot = [&](const std::string& name) {
        frontend->Draw(scene);
        std::string e;
        EXPECT_TRUE(frontend->SaveScreenshot(dir / name, e)) << e;
        return dir / name;
    };
    // The canvas is 1728 pixels wide (2.4 times its height) in the middle: the bars are 336 pixels on each side.
    fs::path bright = shot("bright.png");
    EXPECT_EQ(PixelOf(bright, 5, 360), 0xF3F6F9u);
    EXPECT_EQ(PixelOf(bright, 2394, 700), 0xF3F6F9u);
    scene.Find("ThemeDark")->GetComponent<engine::UIToggle>()->Click();
    scene.Step(1.0 / 60);
    fs::path dark = shot("dark.png");
    EXPECT_EQ(PixelOf(dark, 5, 360), 0x263238u);
    EXPECT_EQ(PixelOf(dark, 2394, 700), 0x263238u);
    frontend.reset();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ludo::platform
