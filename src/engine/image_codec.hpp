#pragma once
// Pictures in memory, and the device interface that turns image files into them and back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A decoded picture: 8-bit RGBA, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
    bool Empty() const { return width <= 0 || height <= 0; }
};

struct ImageLimits {
    int maxWidth = 1024;   // pixels
    int maxHeight = 1024;  // pixels
};

class IImageCodec {
public:
    virtual ~IImageCodec() = default;
    // Decodes PNG or JPEG bytes. Nothing (and `why`) for other bytes, a broken file, or a picture
    // larger than the limits, which are checked before any pixel is decoded.
    virtual std::optional<Image> Decode(std::string_view bytes, const ImageLimits& limits, std::string* why) const = 0;
    // The picture as PNG bytes; nothing for an empty picture.
    virtual std::optional<std::string> EncodePng(const Image& image) const = 0;
    // Frees what the picture library keeps for the calling thread; a worker thread that used the
    // codec calls it when that work is done.
    virtual void ForgetThreadState() const {}
};

// The picture scaled down to fit `maxWidth` x `maxHeight` keeping its shape, each pixel the
// average of those it covers (colours weighted by their alpha); a picture that fits is returned
// as it is.
Image ScaledToFit(const Image& image, int maxWidth, int maxHeight);

}  // namespace engine
