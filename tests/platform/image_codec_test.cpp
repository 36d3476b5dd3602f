// The picture codec keeps transparency: downloaded icons come as PNGs of every colour type, and the
// kept copy of an icon is written and read again through the same codec.
#include "platform/image_codec.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ludo::platform {
namespace {

std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void Put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void Chunk(std::string& png, const char* type, const std::string& data) {
    Put32(png, static_cast<std::uint32_t>(data.size()));
    const std::string body = type + data;
    png += body;
    Put32(png, Crc32(body));
}

// A PNG of `width` x `height` pixels whose rows hold `bytesPerPixel` bytes each per pixel, in one
// stored (uncompressed) deflate block, as any encoder may write it.
std::string Png(int width, int height, int colorType, int bytesPerPixel, const std::vector<std::uint8_t>& pixels,
                const std::string& palette = "", const std::string& transparency = "") {
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        raw.append(reinterpret_cast<const char*>(pixels.data()) + static_cast<size_t>(y * width * bytesPerPixel),
                   static_cast<size_t>(width * bytesPerPixel));
    }
    std::string z = {0x78, 0x01, 0x01};
    z.push_back(static_cast<char>(raw.size() & 0xFF));
    z.push_back(static_cast<char>(raw.size() >> 8));
    z.push_back(static_cast<char>(~raw.size() & 0xFF));
    z.push_back(static_cast<char>((~raw.size() >> 8) & 0xFF));
    z += raw;
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Put32(z, (b << 16) | a);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    Put32(header, static_cast<std::uint32_t>(width));
    Put32(header, static_cast<std::uint32_t>(height));
    header += {8, static_cast<char>(colorType), 0, 0, 0};
    Chunk(png, "IHDR", header);
    if (!palette.empty()) Chunk(png, "PLTE", palette);
    if (!transparency.empty()) Chunk(png, "tRNS", transparency);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", "");
    return png;
}

struct AlphaCase {
    const char* name;
    std::string png;
    std::array<std::uint8_t, 4> alphas;  // of the four pixels of a 2 x 2 picture, in reading order
};
void PrintTo(const AlphaCase& c, std::ostream* os) { *os << c.name; }

class DecodedAlphaTest : public testing::TestWithParam<AlphaCase> {};

TEST_P(DecodedAlphaTest, EachPixelKeepsItsAlpha) {
    const AlphaCase& c = GetParam();
    std::string why;
    const auto image = ImageCodec().Decode(c.png, {}, &why);
    ASSERT_TRUE(image) << why;
    ASSERT_EQ(image->width, 2);
    ASSERT_EQ(image->rgba.size(), 16u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(image->rgba[i * 4 + 3], c.alphas[i]) << "pixel " << i;
}

INSTANTIATE_TEST_SUITE_P(
    PngColourTypes, DecodedAlphaTest,
    testing::Values(
        AlphaCase{"Rgba", Png(2, 2, 6, 4, {255, 0, 0, 0, 0, 255, 0, 64, 0, 0, 255, 200, 9, 9, 9, 255}), {0, 64, 200, 255}},
        AlphaCase{"GreyAndAlpha", Png(2, 2, 4, 2, {128, 0, 128, 90, 255, 255, 0, 10}), {0, 90, 255, 10}},
        // A palette picture whose first entry is see-through: the usual small icon.
        AlphaCase{"PaletteWithTransparency",
                  Png(2, 2, 3, 1, {0, 1, 1, 0}, std::string("\x00\x00\x00\xff\x80\x00", 6), std::string("\x00", 1)),
                  {0, 255, 255, 0}},
        AlphaCase{"RgbIsOpaque", Png(2, 2, 2, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), {255, 255, 255, 255}}),
    [](const testing::TestParamInfo<AlphaCase>& info) { return std::string(info.param.name); });

// What the game keeps of a downloaded icon is read back with the same colours and transparency.
TEST(ImageCodecTest, AnEncodedPictureDecodesToTheSamePixels) {
    engine::Image image;
    image.width = 3;
    image.height = 2;
    image.rgba = {255, 0, 0, 0, 0, 255, 0, 1, 0, 0, 255, 127, 10, 20, 30, 128, 40, 50, 60, 254, 70, 80, 90, 255};
    const auto png = ImageCodec().EncodePng(image);
    ASSERT_TRUE(png);
    std::string why;
    const auto back = ImageCodec().Decode(*png, {}, &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    // A fully see-through pixel's colour is of no account; every other byte must survive.
    for (size_t i = 4; i < image.rgba.size(); ++i) EXPECT_EQ(back->rgba[i], image.rgba[i]) << "byte " << i;
    EXPECT_EQ(back->rgba[3], 0);
}

// A PNG whose chunks do not all lie whole in the file is refused before the PNG reader sees it:
// it reads a chunk that runs past the end as if the bytes were there, and such a chunk once kept
// it reading forever.
TEST(ImageCodecTest, APngCutShortIsRefusedBeforeItIsRead) {
    const std::string whole = Png(2, 1, 3, 1, {0, 0}, std::string("\x0a\x14\x1e", 3), std::string("\x80", 1));
    const size_t trns = whole.find("tRNS") - 4;
    std::string longTransparency = whole;
    longTransparency.replace(trns, 4, std::string("\x00\x00\xff\xfb", 4));  // 65,531 bytes, of some 40 there
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;  // "" when it decodes
    };
    const Case cases[] = {
        {"whole", whole, ""},
        {"a chunk longer than the file", longTransparency, "a PNG cut short (a chunk runs past the end)"},
        {"no end chunk", whole.substr(0, whole.size() - 12), "a PNG cut short (no end chunk)"},
        {"cut inside a chunk", whole.substr(0, whole.size() - 20), "a PNG cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        const auto image = ImageCodec().Decode(c.bytes, {}, &why);
        EXPECT_EQ(image.has_value(), *c.why == 0) << why;
        if (*c.why) {
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        }
    }
}

}  // namespace
}  // namespace ludo::platform
