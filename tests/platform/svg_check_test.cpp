// SVG pictures with numbers beyond reason are refused before the rasteriser reads them.
#include "platform/svg_check.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>

#include "fresh_folder.hpp"
#include "engine/log.hpp"
#include "platform/images.hpp"

namespace ludo::platform {
namespace {

namespace fs = std::filesystem;

// Wraps a body in an svg element; a second argument replaces the default viewBox. The raw strings
// use the delimiter x because some bodies contain a bracket followed by a quote, as in
// url(#g7e777)", which would end a plain raw string.
std::string Svg(const std::string& body, const std::string& root = R"x(viewBox="0 0 100 100")x") {
    return R"x(<svg xmlns="http://www.w3.org/2000/svg" )x" + root + ">" + body + "</svg>";
}

TEST(SvgCheck, NumbersBeyondReasonAreFoundWhereverTheyStand) {
    // Each picture stands beside the exact text reported for it. In a list such as points only the
    // offending number is named, while a viewBox is quoted whole. In "L10-1e308" the minus sign
    // begins a new number. The size limit lies between 1e5, accepted further down, and 2e5,
    // refused here; the tiny 1e-300 is refused in a viewBox but accepted in a path.
    const std::pair<std::string, std::string> insane[] = {
        {Svg(R"x(<circle cx="1e308" cy="5" r="3"/>)x"), R"x(cx="1e308")x"},
        {Svg(R"x(<circle cx="5" cy="-2e5" r="3"/>)x"), R"x(cy="-2e5")x"},
        {Svg(R"x(<rect width="10" height="1e999"/>)x"), R"x(height="1e999")x"},
        {Svg(R"x(<path d="M0 0L10-1e308z"/>)x"), R"x(d="-1e308")x"},
        {Svg(R"x(<path d="M1e39,0"/>)x"), R"x(d="1e39")x"},
        {Svg(R"x(<polygon points="0,0 5,5 99999999,1"/>)x"), R"x(points="99999999")x"},
        {Svg(R"x(<g transform="translate(5,5) scale(1e300)"/>)x"), R"x(transform="1e300")x"},
        {Svg(R"x(<rect style="stroke-width:3e38;fill:#55E756" width="1" height="1"/>)x"), R"x(style="3e38")x"},
        {Svg(R"x(<style>.a1{stroke-width:7e77}</style>)x"), R"x(style "7e77")x"},
        {Svg("", R"x(viewBox="0 0 1e-300 1")x"), R"x(viewBox="0 0 1e-300 1")x"},
        {Svg("", R"x(width='1e308' height="5")x"), R"x(width="1e308")x"},
        {Svg(R"x(<circle cx="5)x"), "an unclosed attribute value"},
    };
    for (const auto& [svg, found] : insane) EXPECT_EQ(InsaneSvgNumber(svg), found) << svg;

    // Colours, references, names and links hold digits that are no numbers.
    const std::string sane[] = {
        Svg(R"x(<rect fill="#9e9999" stroke="#55E756" width="100" height="100"/>)x"),
        Svg(R"x(<g id="a1e400" class="b9e99"><use xlink:href="#c1e999"/><rect fill="url(#g7e777)" width="1" height="1"/></g>)x"),
        Svg(R"x(<text font-family="Face5e55">12e99 as text is no number</text><!-- 1e999 -->)x"),
        Svg(R"x(<path d="M.5.5L-.5-.5l1e2 1E-300Z" stroke-width="1e5"/>)x"),
        Svg(R"x(<style>.s1e9{fill:#1e3a5f}</style>)x"),
    };
    for (const auto& svg : sane) EXPECT_EQ(InsaneSvgNumber(svg), std::nullopt) << svg;
}

// The image cache on a software renderer, with art from a folder of the test's own.
class SvgArtTest : public testing::Test {
protected:
    void SetUp() override {
        dir = test::FreshFolder("svg");
        ASSERT_FALSE(dir.empty());
        // The renderer draws into this block of memory, so the tests need no window.
        surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(sdl, nullptr);
    }
    void TearDown() override {
        // The renderer goes first because it draws into the surface.
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        SDL_Quit();
        fs::remove_all(dir);
    }
    fs::path dir;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
};

TEST_F(SvgArtTest, ADamagedPictureDrawsThePlaceholderWithOneLogLine) {
    fs::create_directories(dir / "art");
    // The cache looks up every image under the test's folder, so the placeholder has to be copied
    // there as well.
    fs::copy_file(fs::path(LUDO_SOURCE_DIR) / "assets" / kPlaceholderImage, dir / kPlaceholderImage);
    std::ofstream(dir / "art" / "damaged.svg") << Svg(R"x(<circle cx="1e308" cy="50" r="30" fill="#f00"/>)x");
    engine::LogCapture log;
    {
        ImageCache cache(sdl, dir);
        // Asks for the same picture in three frames: the cache must remember the failure, or the
        // log line would come three times.
        for (std::uint64_t frame = 1; frame <= 3; ++frame) {
            const auto found = cache.Get("art/damaged.svg", {40, 40}, kUntinted, frame);
            EXPECT_NE(found.texture, nullptr);  // the placeholder
        }
        EXPECT_TRUE(cache.Failed("art/damaged.svg"));
        EXPECT_FALSE(cache.Failed(kPlaceholderImage));
    }
    // Comparing the whole list proves both that there is one line and that loading the placeholder
    // logged nothing.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Art file " + (dir / "art" / "damaged.svg").string() +
                                                    " has a number out of any sane range (cx=\"1e308\"); drawing a placeholder"});
}

TEST_F(SvgArtTest, EveryShippedPictureRasterisesAtThreeSizes) {
    const fs::path assets = fs::path(LUDO_SOURCE_DIR) / "assets";
    engine::LogCapture log;
    ImageCache cache(sdl, assets);
    int pictures = 0;
    std::uint64_t frame = 0;
    for (const auto& entry : fs::directory_iterator(assets / "art")) {
        // Other kinds of file in the folder are passed over and not counted.
        if (entry.path().extension() != ".svg") continue;
        const std::string image = "art/" + entry.path().filename().string();
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(InsaneSvgNumber(text), std::nullopt) << image;
        // The smallest possible size, an uneven one that fits no square picture, and a large one.
        // Each request gets a new frame number.
        for (const PixelSize size : {PixelSize{1, 1}, PixelSize{37, 91}, PixelSize{540, 540}}) {
            const auto found = cache.Get(image, size, kUntinted, ++frame);
            EXPECT_NE(found.texture, nullptr) << image;
        }
        // Needed besides the texture check, since a picture that failed would still return the
        // placeholder's texture.
        EXPECT_FALSE(cache.Failed(image)) << image;
        ++pictures;
    }
    // Keeps the test from passing on an empty or nearly empty art folder, where the loop would
    // have little or nothing to check.
    EXPECT_GT(pictures, 40);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{});
}

}  // namespace
}  // namespace ludo::platform
