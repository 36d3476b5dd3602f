#include "platform/renderer.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fresh_folder.hpp"
#include "engine/engine.hpp"
#include "engine/image_codec.hpp"
#include "platform/frontend.hpp"
#include "platform/pixel_cache.hpp"

namespace ludo::platform {
namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::DrawItem;
using engine::Transform2D;

struct Rgb {
    int r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Rgb& c) {
        return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
    }
};

// The software renderer drawing into a 540 x 960 surface, with art from a folder of the test's own.
class RenderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0);
        dir = test::FreshFolder("render");
        ASSERT_FALSE(dir.empty());
        fs::create_directories(dir / "art");
        // White square; and an "up" picture: top half red, bottom half blue.
        Write("art/white.svg",
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="#fff"/></svg>)");
        Write("art/up.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                            R"(<rect width="10" height="5" fill="#f00"/><rect y="5" width="10" height="5" fill="#00f"/></svg>)");
        Write("art/broken.svg", "this is not an svg <<<");
        surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(sdl, nullptr);
    }
    void TearDown() override {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        TTF_Quit();
        SDL_Quit();  // frees SDL's per-thread error text
        fs::remove_all(dir);
    }
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    Renderer& Make(RendererOptions options = {}) {
        options.assetsRoot = dir;
        options.background = Color::FromHex(0x000000FF);
        renderer = std::make_unique<Renderer>(sdl, options);
        return *renderer;
    }
    // The colour at a canvas point (reference pixels, centre origin, y up).
    Rgb At(engine::Vec2 canvas) const {
        const engine::Vec2 p = renderer->letterbox().CanvasToPixels(canvas);
        const Uint32 px = static_cast<const Uint32*>(surface->pixels)[static_cast<int>(p.y) * surface->pitch / 4 +
                                                                        static_cast<int>(p.x)];
        Uint8 r, g, b;
        SDL_GetRGB(px, surface->format, &r, &g, &b);
        return {r, g, b};
    }
    static DrawItem Sprite(const std::string& image, engine::Vec2 at, float degrees, float size, Color tint = {}) {
        return {DrawItem::Kind::Sprite, image, Transform2D::TRS(at, degrees, {size, size}), tint, nullptr};
    }

    fs::path dir;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<Renderer> renderer;
};

TEST_F(RenderTest, TintMultipliesTheArt) {
    Renderer& r = Make();
    r.Draw({Sprite("art/white.svg", {-100, 0}, 0, 80, {0.2f, 0.6f, 1.0f, 1}),
            Sprite("art/white.svg", {100, 0}, 0, 80, {1, 1, 1, 0.5f})});
    EXPECT_EQ(At({-100, 0}), (Rgb{51, 153, 255}));
    EXPECT_EQ(At({100, 0}), (Rgb{128, 128, 128}));  // half see-through over black
    EXPECT_EQ(At({0, 0}), (Rgb{0, 0, 0}));
}

// Art kept from an earlier run is drawn from the kept pixels; a changed picture is rasterised anew.
TEST_F(RenderTest, KeptPixelsStandInForRasterisingUntilThePictureChanges) {
    const fs::path kept = dir / "kept";
    RendererOptions options;
    options.pixelCacheFolder = kept;
    Make(options).Draw({Sprite("art/white.svg", {0, 0}, 0, 80)});
    renderer.reset();  // waits for the kept pixels to be written
    ASSERT_FALSE(fs::is_empty(kept));
    // Paint the kept pixels green and draw in a new renderer: the kept pixels are what shows.
    for (const auto& e : fs::directory_iterator(kept)) {
        std::string bytes;
        {
            std::ifstream in(e.path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        const size_t w = *reinterpret_cast<const Uint32*>(&bytes[8]), h = *reinterpret_cast<const Uint32*>(&bytes[12]);
        ASSERT_EQ(bytes.size(), 24 + w * h * 4);
        PixelCache planted(kept);
        SDL_Surface* green = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(w), static_cast<int>(h), 32,
                                                            SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(green, nullptr, 0xFF00C800);
        planted.Keep(e.path().filename().string(), green);
        SDL_FreeSurface(green);
        planted.WriteKept();
    }
    Make(options).Draw({Sprite("art/white.svg", {0, 0}, 0, 80)});
    EXPECT_EQ(At({0, 0}), (Rgb{0, 200, 0}));
    renderer.reset();
    Write("art/white.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="#fefefe"/></svg>)");
    Make(options).Draw({Sprite("art/white.svg", {0, 0}, 0, 80)});
    EXPECT_EQ(At({0, 0}), (Rgb{254, 254, 254}));
}

TEST_F(RenderTest, PngArtIsScaledToItsBox) {
    SDL_Surface* tiny = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(tiny, nullptr, SDL_MapRGB(tiny->format, 0, 200, 0));
    ASSERT_EQ(IMG_SavePNG(tiny, (dir / "art/tiny.png").string().c_str()), 0);
    SDL_FreeSurface(tiny);
    Renderer& r = Make();
    r.Draw({Sprite("art/tiny.png", {0, 0}, 0, 120, {1, 1, 1, 1})});
    EXPECT_EQ(At({0, 0}), (Rgb{0, 200, 0}));
    EXPECT_EQ(At({55, -55}), (Rgb{0, 200, 0}));
    EXPECT_EQ(At({66, 0}), (Rgb{0, 0, 0}));
}

// A picture made while the game runs (a downloaded icon) is drawn with its own transparency.
TEST_F(RenderTest, APictureMadeWhileRunningKeepsItsTransparency) {
    auto icon = std::make_shared<engine::Image>();
    icon->width = 2;
    icon->height = 1;
    icon->rgba = {255, 0, 0, 0, 0, 0, 255, 255};  // a see-through red pixel, then an opaque blue one
    Renderer& r = Make();
    DrawItem picture{DrawItem::Kind::Image, "", Transform2D::TRS({0, 0}, 0, {200, 100}), {}, nullptr, icon};
    r.Draw({Sprite("art/white.svg", {0, 0}, 0, 300), picture});
    EXPECT_EQ(At({-90, 0}), (Rgb{255, 255, 255}));
    EXPECT_EQ(At({90, 0}), (Rgb{0, 0, 255}));
}

// A list's items draw only inside its window, whatever was drawn before or after them.
TEST_F(RenderTest, AClippedItemDrawsOnlyInsideItsBox) {
    Renderer& r = Make();
    DrawItem inList = Sprite("art/white.svg", {0, 0}, 0, 200, {1, 0, 0, 1});
    inList.clipped = true;
    inList.clipMin = {-100, 0};
    inList.clipMax = {40, 100};
    r.Draw({inList, Sprite("art/white.svg", {0, -150}, 0, 40, {0, 0, 1, 1})});
    EXPECT_EQ(At({-90, 90}), (Rgb{255, 0, 0}));
    EXPECT_EQ(At({30, 10}), (Rgb{255, 0, 0}));
    EXPECT_EQ(At({50, 50}), (Rgb{0, 0, 0}));   // right of the box
    EXPECT_EQ(At({0, -10}), (Rgb{0, 0, 0}));   // below it
    EXPECT_EQ(At({0, -150}), (Rgb{0, 0, 255}));  // an item after the list draws everywhere again
}

TEST_F(RenderTest, AMovingTintIsDrawnAsItIsEachFrame) {
    Renderer& r = Make();
    // A colour tween: the tint baked into the art at rest must not linger while it changes.
    for (int step = 0; step <= 10; ++step) {
        const float v = static_cast<float>(step) / 10;
        r.Draw({Sprite("art/white.svg", {0, 0}, 0, 80, {v, 1 - v, 0.5f, 1})});
        const Rgb expected{static_cast<int>(std::lround(v * 255)), static_cast<int>(std::lround((1 - v) * 255)), 128};
        const Rgb got = At({0, 0});
        EXPECT_NEAR(got.r, expected.r, 1) << "step " << step;
        EXPECT_NEAR(got.g, expected.g, 1) << "step " << step;
        EXPECT_NEAR(got.b, expected.b, 1) << "step " << step;
    }
}

TEST_F(RenderTest, PositiveRotationTurnsCounterClockwiseOnScreen) {
    Renderer& r = Make();
    // Upright, red is above blue; a quarter turn counter-clockwise brings the red top to the left.
    r.Draw({Sprite("art/up.svg", {-120, 200}, 0, 160), Sprite("art/up.svg", {120, -200}, 90, 160),
            Sprite("art/up.svg", {-120, -200}, -90, 160)});
    EXPECT_EQ(At({-120, 240}), (Rgb{255, 0, 0}));
    EXPECT_EQ(At({-120, 160}), (Rgb{0, 0, 255}));
    EXPECT_EQ(At({120 - 40, -200}), (Rgb{255, 0, 0}));
    EXPECT_EQ(At({120 + 40, -200}), (Rgb{0, 0, 255}));
    EXPECT_EQ(At({-120 + 40, -200}), (Rgb{255, 0, 0}));
    EXPECT_EQ(At({-120 - 40, -200}), (Rgb{0, 0, 255}));
}

TEST_F(RenderTest, PositionAndSizeOnTheCanvas) {
    Renderer& r = Make();
    // A 100 x 100 square whose centre is 150 to the right of and 300 above the canvas centre.
    r.Draw({Sprite("art/white.svg", {150, 300}, 0, 100)});
    EXPECT_EQ(At({150, 300}), (Rgb{255, 255, 255}));
    EXPECT_EQ(At({150 + 47, 300 + 47}), (Rgb{255, 255, 255}));
    EXPECT_EQ(At({150 + 53, 300}), (Rgb{0, 0, 0}));
    EXPECT_EQ(At({150, 300 - 53}), (Rgb{0, 0, 0}));
}

TEST_F(RenderTest, ArtDrawnAtAnotherAspectFillsItsBox) {
    // With and without a view box: stretched to a wide box, red stays on top and blue below, edge to edge.
    Write("art/up_viewbox.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10" width='10' height="10">)"
                                R"(<rect width="10" height="5" fill="#f00"/><rect y="5" width="10" height="5" fill="#00f"/></svg>)");
    Renderer& r = Make();
    for (const char* image : {"art/up.svg", "art/up_viewbox.svg"}) {
        SCOPED_TRACE(image);
        const DrawItem wide{DrawItem::Kind::Sprite, image, Transform2D::TRS({0, 0}, 0, {400, 100}), {}, nullptr};
        r.Draw({wide});
        for (float x : {-196.0f, 0.0f, 196.0f}) {
            EXPECT_EQ(At({x, 45}), (Rgb{255, 0, 0})) << x;
            EXPECT_EQ(At({x, -45}), (Rgb{0, 0, 255})) << x;
        }
        EXPECT_EQ(At({203, 0}), (Rgb{0, 0, 0}));
        EXPECT_EQ(At({0, 54}), (Rgb{0, 0, 0}));
    }
}

TEST_F(RenderTest, MissingAndBrokenArtShowThePlaceholderWithOneLogLine) {
    // The placeholder of the test's folder is plain green, so it is easy to see.
    Write("art/placeholder.svg",
          R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="#0f0"/></svg>)");
    engine::LogCapture log;
    Renderer& r = Make();
    for (int frame = 0; frame < 3; ++frame)
        r.Draw({Sprite("art/gone.svg", {-100, 0}, 0, 80), Sprite("art/broken.svg", {100, 0}, 0, 80)});
    EXPECT_EQ(At({-100, 0}), (Rgb{0, 255, 0}));
    EXPECT_EQ(At({100, 0}), (Rgb{0, 255, 0}));
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("art/gone.svg is missing"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("art/broken.svg cannot be read"), std::string::npos) << lines[1];
}

TEST_F(RenderTest, WithoutEvenThePlaceholderAMagentaBox) {
    engine::LogCapture log;
    Renderer& r = Make();
    r.Draw({Sprite("art/gone.svg", {0, 0}, 0, 80)});
    r.Draw({Sprite("art/gone.svg", {0, 0}, 0, 80)});
    EXPECT_EQ(At({0, 0}), (Rgb{255, 0, 255}));
    EXPECT_EQ(log.Lines().size(), 2u);  // the file and the placeholder, once each
}

TEST_F(RenderTest, ArtIsRasterisedAtRestNotWhileItsSizeMoves) {
    Renderer& r = Make();
    r.Draw({Sprite("art/white.svg", {0, 0}, 0, 50)});
    EXPECT_EQ(r.images().Rasterisations(), 1);
    // A scale tween: a new size each frame is drawn from the picture already made.
    for (int size = 51; size < 70; ++size) r.Draw({Sprite("art/white.svg", {0, 0}, 0, static_cast<float>(size))});
    EXPECT_EQ(r.images().Rasterisations(), 1);
    EXPECT_EQ(At({0, 32}), (Rgb{255, 255, 255}));
    // At rest, the exact size is made once.
    for (int frame = 0; frame < 5; ++frame) r.Draw({Sprite("art/white.svg", {0, 0}, 0, 70)});
    EXPECT_EQ(r.images().Rasterisations(), 2);
}

TEST_F(RenderTest, TextRunsKeepTheirColours) {
    Renderer& r = Make();
    engine::Scene scene;
    auto& obj = scene.CreateObject("Label");
    obj.AddComponent<engine::UIRect>().size = {400, 100};
    auto& text = obj.AddComponent<engine::UIText>();
    text.text = "<color=#FF0000FF>\xE2\x96\x88\xE2\x96\x88\xE2\x96\x88</color><color=#00FF00>\xE2\x96\x88\xE2\x96\x88\xE2\x96\x88</color>";
    text.fontSize = 60;
    text.align = engine::UIText::Align::Left;
    DrawItem item{DrawItem::Kind::Text, "", Transform2D::TRS({0, 0}, 0, {400, 100}), text.color, &text};
    r.Draw({item});
    // Full blocks, three red then three green, from the left edge of the rectangle.
    EXPECT_EQ(At({-200 + 20, 0}), (Rgb{255, 0, 0}));
    EXPECT_EQ(At({-200 + 150, 0}), (Rgb{0, 255, 0}));
    EXPECT_EQ(At({150, 0}), (Rgb{0, 0, 0}));
}

// A text far longer than its rectangle is laid out only as far as a few lines past it: the block
// stays near the rectangle instead of covering the screen (and costing a frame its layout).
TEST_F(RenderTest, ALongTextIsLaidOutOnlyAsFarAsItsRectangleShows) {
    struct Case {
        const char* what;
        int words;
        bool reachesTheTop;
    } cases[] = {{"a text that fits", 20, false}, {"a text of thousands of lines", 6000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Renderer& r = Make();
        engine::Scene scene;
        auto& obj = scene.CreateObject("Note");
        obj.AddComponent<engine::UIRect>().size = {340, 96};
        auto& text = obj.AddComponent<engine::UIText>();
        for (int i = 0; i < c.words; ++i) text.text += "\xE2\x96\x88\xE2\x96\x88 ";
        text.fontSize = 20;
        text.color = Color::FromHex(0xFFFFFFFF);
        text.align = engine::UIText::Align::Left;
        DrawItem item{DrawItem::Kind::Text, "", Transform2D::TRS({0, 0}, 0, {340, 96}), text.color, &text};
        r.Draw({item});
        // Down the rectangle's left edge, where every line starts with a block.
        auto drawnBetween = [&](float low, float high) {
            for (float y = low; y <= high; y += 1)
                if (At({-170 + 4, y}) == (Rgb{255, 255, 255})) return true;
            return false;
        };
        EXPECT_TRUE(drawnBetween(-48, 48)) << "the text is drawn in its rectangle";
        EXPECT_EQ(drawnBetween(300, 420), c.reachesTheTop);
    }
}

// Devanagari is shaped: a conjunct with its vowel sign is drawn as one cluster, far narrower than its
// code points side by side. Drawn unshaped, or shaped without its script (as if it were Latin), it
// stays nearly as wide as its parts.
TEST_F(RenderTest, DevanagariIsShapedIntoConjunctsAndVowelSigns) {
    ASSERT_FALSE(FindFontFile(FontFace::Devanagari).empty()) << "no Devanagari font (fonts-noto-core)";
    TextCache cache(sdl);
    engine::Scene scene;
    auto& text = scene.CreateObject("Word").AddComponent<engine::UIText>();
    auto width = [&](const std::string& s) {
        text.text = s;
        return cache.Get(text, 40, 4000, 1, 1).w;
    };
    struct Case {
        const char* word;
        std::vector<const char*> apart;
    } cases[] = {{"क्षि", {"क", "्", "ष", "ि"}}, {"क्ष", {"क", "्", "ष"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        int sum = 0;
        for (const char* part : c.apart) sum += width(part);
        const int joined = width(c.word);
        EXPECT_GT(joined, 0);
        EXPECT_LT(joined, 0.6 * sum) << "drawn " << joined << " pixels wide, its parts " << sum;
    }
}

// In a line of Hindi, a Latin word is drawn with the Latin font (the Devanagari font has no Latin
// letters), exactly as it is drawn alone.
TEST_F(RenderTest, LatinWordsInDevanagariTextKeepTheLatinFont) {
    TextCache cache(sdl);
    engine::Scene scene;
    auto& text = scene.CreateObject("Line").AddComponent<engine::UIText>();
    text.color = Color::FromHex(0xFFFFFFFF);
    text.align = engine::UIText::Align::Left;
    auto pixels = [&](const std::string& s, int w, int h) {
        text.text = s;
        const TextTexture tt = cache.Get(text, 40, 4000, 1, 1);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        const SDL_Rect at{0, 0, tt.w, tt.h};
        SDL_RenderCopy(sdl, tt.texture, nullptr, &at);
        std::vector<Uint32> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) out.push_back(static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x]);
        return out;
    };
    text.text = "Lud";
    const TextTexture alone = cache.Get(text, 40, 4000, 1, 1);
    ASSERT_GT(alone.w, 10);
    const auto latin = pixels("Lud", alone.w, alone.h);
    auto differing = [&](const std::vector<Uint32>& other) {
        int n = 0;
        for (size_t i = 0; i < latin.size(); ++i) n += other[i] != latin[i];
        return n;
    };
    EXPECT_EQ(differing(pixels("Ludo हिन्दी", alone.w, alone.h)), 0);
    EXPECT_GT(differing(pixels("हिन्दी", alone.w, alone.h)), 0);
}

// A text longer than its box is drawn smaller until it fits, never below kSmallestFit of its size;
// one that fits is drawn at its own size.
TEST_F(RenderTest, ATextShrinksToFitItsBox) {
    struct Case {
        const char* what;
        const char* text;
        engine::Vec2 box;
        float fontSize;
        bool shrinks;
        bool fits;
    } cases[] = {
        {"a caption that fits", "Play", {200, 60}, 24, false, true},
        {"a caption wider than its button", "Spielen und gewinnen", {200, 34}, 24, true, true},
        {"a paragraph taller than its box",
         "Un pion ne quitte la maison que sur un six, vers sa case de départ, et doit atteindre le centre par un "
         "lancer exact.",
         {300, 60}, 16, true, true},
        {"a word no size fits", "Donaudampfschifffahrtsgesellschaft", {80, 30}, 24, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Renderer& r = Make();
        r.KeepDrawnTexts(true);
        engine::Scene scene;
        auto& obj = scene.CreateObject("Caption");
        obj.AddComponent<engine::UIRect>().size = c.box;
        auto& text = obj.AddComponent<engine::UIText>();
        text.text = c.text;
        text.fontSize = c.fontSize;
        DrawItem item{DrawItem::Kind::Text, "", Transform2D::TRS({0, 0}, 0, c.box), text.color, &text};
        r.Draw({item});
        ASSERT_EQ(r.DrawnTexts().size(), 1u);
        const DrawnText& d = r.DrawnTexts()[0];
        const float design = c.fontSize * r.letterbox().scale;
        EXPECT_FLOAT_EQ(d.designSize, design);
        if (c.shrinks) {
            EXPECT_LT(d.pixelSize, design);
            EXPECT_GE(d.pixelSize, design * TextCache::kSmallestFit - 0.01f);
        } else {
            EXPECT_EQ(d.pixelSize, design);
        }
        const bool inside = d.w <= d.boxW + 1 && d.h <= d.boxH + 1;
        EXPECT_EQ(inside, c.fits) << d.w << " x " << d.h << " in " << d.boxW << " x " << d.boxH;
        if (!c.fits) {
            EXPECT_LE(d.pixelSize, std::ceil(design * TextCache::kSmallestFit));
        }
    }
}

TEST_F(RenderTest, MissingFontIsLoggedOnceAndTextShowsAPlaceholder) {
    Write("art/placeholder.svg",
          R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="#0f0"/></svg>)");
    engine::LogCapture log;
    RendererOptions options;
    options.regularFont = (dir / "no-font.ttf").string();
    Renderer& r = Make(options);
    engine::Scene scene;
    auto& obj = scene.CreateObject("Label");
    obj.AddComponent<engine::UIRect>().size = {200, 60};
    auto& text = obj.AddComponent<engine::UIText>();
    text.text = "Hello";
    DrawItem item{DrawItem::Kind::Text, "", Transform2D::TRS({0, 0}, 0, {200, 60}), text.color, &text};
    r.Draw({item});
    r.Draw({item});
    EXPECT_EQ(At({0, 0}), (Rgb{0, 255, 0}));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("no-font.ttf cannot be opened"), std::string::npos) << log.Lines()[0];
}

TEST_F(RenderTest, ScreenshotIsTheFrameAsPng) {
    Renderer& r = Make();
    r.Draw({Sprite("art/white.svg", {0, 0}, 0, 100, {1, 0, 0, 1})});
    std::string error;
    ASSERT_TRUE(SaveRendererPng(sdl, dir / "shots/one.png", error)) << error;
    SDL_Surface* loaded = nullptr;
    {
        SDL_RWops* rw = SDL_RWFromFile((dir / "shots/one.png").string().c_str(), "rb");
        ASSERT_NE(rw, nullptr);
        loaded = IMG_LoadPNG_RW(rw);
        SDL_RWclose(rw);
    }
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->w, 540);
    EXPECT_EQ(loaded->h, 960);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    Uint8 cr, cg, cb;
    SDL_GetRGB(static_cast<Uint32*>(argb->pixels)[480 * argb->pitch / 4 + 270], argb->format, &cr, &cg, &cb);
    EXPECT_EQ((Rgb{cr, cg, cb}), (Rgb{255, 0, 0}));
    SDL_FreeSurface(argb);
    SDL_FreeSurface(loaded);
}

}  // namespace
}  // namespace ludo::platform
