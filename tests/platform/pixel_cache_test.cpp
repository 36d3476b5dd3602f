/*
 * Checks that pictures survive a round trip through PixelCache's folder and that anything doubtful
 * there reads as a miss. Tests write entries through one cache object, and the loading tests read
 * through another, so what comes back can only be what lies on disk. Between the two, some tests
 * alter the files directly, which ties them to the entry layout as well as to the class. The
 * fixture gives each test a fresh folder and the same picture.
 */
#include "platform/pixel_cache.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "fresh_folder.hpp"

namespace ludo::platform {
namespace {

namespace fs = std::filesystem;

// A folder of the test's own and a small picture whose every pixel differs.
class PixelCacheTest : public testing::Test {
protected:
    void SetUp() override {
        dir = test::FreshFolder("pixels");
        ASSERT_FALSE(dir.empty());
        picture = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(picture, nullptr);
        // Column goes into red and row into green, so no two pixels match. The largest values, 36
        // * 7 = 252 and 22 * 5 = 110, still fit a byte; a wider picture would make red wrap.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                PixelOf(picture, x, y) = 0xFF000000u | static_cast<Uint32>(x * 7) << 16 | static_cast<Uint32>(y * 5) << 8 |
                                         static_cast<Uint32>(x ^ y);
    }
    void TearDown() override {
        SDL_FreeSurface(picture);
        SDL_Quit();
        fs::remove_all(dir);
    }
    static Uint32& PixelOf(SDL_Surface* s, int x, int y) {
        // The pitch is in bytes, hence the division by 4 to step in whole pixels.
        return static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x];
    }
    // Keeps the picture under `key` and waits for it to be written.
    void Store(const std::string& key, std::uintmax_t cap = PixelCache::kFolderCap) {
        PixelCache cache(dir, cap);
        cache.Keep(key, picture);
        cache.WriteKept();
    }
    // Gives an empty string when the entry cannot be opened, so callers check for that before
    // indexing into it.
    std::string Bytes(const std::string& key) const {
        std::ifstream in(dir / key, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Truncates first, so that shortened bytes leave no tail of the old entry behind.
    void Rewrite(const std::string& key, const std::string& bytes) const {
        std::ofstream(dir / key, std::ios::binary | std::ios::trunc) << bytes;
    }

    static constexpr int kW = 37, kH = 23;  // odd sizes, so rows are not a multiple of anything handy
    fs::path dir;
    SDL_Surface* picture = nullptr;
    const std::string key = PixelCache::Key("<svg/>", {kW, kH}, 0xFFFFFFFF);
};

TEST_F(PixelCacheTest, AStoredPictureComesBackPixelForPixel) {
    Store(key);
    PixelCache cache(dir);
    SDL_Surface* back = cache.Load(key, {kW, kH});
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888));
    // Counted rather than expected pixel by pixel, so a broken picture gives one failure instead
    // of up to 851.
    int differing = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) differing += PixelOf(back, x, y) != PixelOf(picture, x, y);
    EXPECT_EQ(differing, 0);
    SDL_FreeSurface(back);
}

TEST_F(PixelCacheTest, KeysTellPicturesSizesAndTintsApart) {
    // Each later key changes one input of the first: the text by a single space, the size by
    // swapping its sides, which keeps the pixel count, or the tint.
    const std::string keys[] = {PixelCache::Key("<svg/>", {kW, kH}, 0xFFFFFFFF),
                                PixelCache::Key("<svg />", {kW, kH}, 0xFFFFFFFF),
                                PixelCache::Key("<svg/>", {kH, kW}, 0xFFFFFFFF),
                                PixelCache::Key("<svg/>", {kW, kH}, 0xFF0000FF)};
    for (size_t i = 0; i < std::size(keys); ++i)
        for (size_t j = i + 1; j < std::size(keys); ++j) EXPECT_NE(keys[i], keys[j]) << i << " " << j;
}

// Whatever is wrong with an entry, it is a miss: the picture is rasterised again, never drawn wrong.
TEST_F(PixelCacheTest, ADamagedEntryIsAMiss) {
    // Swapping width and height leaves their product, and so the expected file length, unchanged:
    // a length check alone would not notice. The absurd size asks for 2^40 pixels, a count that
    // becomes 0 in 32-bit arithmetic.
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        PixelSize asked{kW, kH};
    } cases[] = {
        {"cut short", [](std::string& b) { b.resize(b.size() - 1); }},
        {"a byte too many", [](std::string& b) { b.push_back('x'); }},
        {"empty", [](std::string& b) { b.clear(); }},
        {"another magic", [](std::string& b) { b[0] = 'X'; }},
        {"a pixel changed", [](std::string& b) { b[b.size() / 2] ^= 0x10; }},
        {"the checksum changed", [](std::string& b) { b[16] ^= 1; }},
        {"width and height swapped in the header", [](std::string& b) { std::swap_ranges(&b[8], &b[12], &b[12]); }},
        {"asked at another size", [](std::string&) {}, {kH, kW}},
        {"asked at an absurd size", [](std::string&) {}, {1 << 20, 1 << 20}},
    };
    for (const auto& c : cases) {
        // Stored afresh for each case, so that one case's damage does not carry into the next.
        Store(key);
        std::string bytes = Bytes(key);
        ASSERT_FALSE(bytes.empty());
        c.damage(bytes);
        Rewrite(key, bytes);
        PixelCache cache(dir);
        SDL_Surface* back = cache.Load(key, c.asked);
        EXPECT_EQ(back, nullptr) << c.what;
        SDL_FreeSurface(back);
    }
}

TEST_F(PixelCacheTest, ALinkOrAFolderInPlaceOfAnEntryIsAMiss) {
    Store("real.px");
    // The link leads to an undamaged entry of the size asked for, so its contents give no reason
    // for a miss.
    fs::create_symlink(dir / "real.px", dir / key);
    PixelCache cache(dir);
    EXPECT_EQ(cache.Load(key, {kW, kH}), nullptr);
    // Removes the link itself, not its target, freeing the name for the folder.
    fs::remove(dir / key);
    fs::create_directory(dir / key);
    EXPECT_EQ(cache.Load(key, {kW, kH}), nullptr);
}

TEST_F(PixelCacheTest, NoFolderKeepsNothing) {
    PixelCache cache;
    cache.Keep(key, picture);
    cache.WriteKept();
    EXPECT_EQ(cache.Load(key, {kW, kH}), nullptr);
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(PixelCacheTest, TheFolderIsTrimmedToItsCapOldestFirst) {
    // The lambda stores the probe before its size is taken. The same picture is used throughout,
    // so this is also the size of the entries below.
    const std::uintmax_t entry = fs::file_size([&] {
        Store("probe.px");
        return dir / "probe.px";
    }());
    // Left in place, the probe would count towards the cap.
    fs::remove(dir / "probe.px");
    // Three entries written one after another, under a cap that holds two, each a minute younger
    // than the one before (the file system's clock may not tell entries written at once apart).
    const auto start = fs::file_time_type::clock::now() - std::chrono::hours(1);
    int minute = 0;
    for (const char* name : {"a.px", "b.px", "c.px"}) {
        // Times are set back only after storing, so each new entry is the youngest when it is
        // written. When c.px arrives, a.px is dated an hour ago and b.px a minute later, so a.px
        // is the one to go.
        Store(name, 2 * entry);
        fs::last_write_time(dir / name, start + std::chrono::minutes(minute++));
    }
    EXPECT_FALSE(fs::exists(dir / "a.px"));
    EXPECT_TRUE(fs::exists(dir / "b.px"));
    EXPECT_TRUE(fs::exists(dir / "c.px"));
}

}  // namespace
}  // namespace ludo::platform
