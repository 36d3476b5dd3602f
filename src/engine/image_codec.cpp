/*
 * Shrinks an RGBA picture by averaging blocks of source pixels: one factor for both sides sets the
 * output size, and integer arithmetic then gives each output pixel its block.
 */
#include "engine/image_codec.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

Image ScaledToFit(const Image& image, int maxWidth, int maxHeight) {
    // The byte count must match the dimensions, because the loops below index the bytes by them
    // without further checks.
    if (image.Empty() || maxWidth <= 0 || maxHeight <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
        return {};
    if (image.width <= maxWidth && image.height <= maxHeight) return image;
    // The tighter side decides: 4000x1000 into 1000x500 gives min(0.25, 0.5) = 0.25, so 1000x250.
    const double k = std::min(static_cast<double>(maxWidth) / image.width, static_cast<double>(maxHeight) / image.height);
    Image out;
    // A thin picture can round to nothing: a width of 1 at 0.25 gives 0 and is raised to 1.
    out.width = std::clamp(static_cast<int>(std::lround(image.width * k)), 1, maxWidth);
    out.height = std::clamp(static_cast<int>(std::lround(image.height * k)), 1, maxHeight);
    out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
    // Each output pixel averages the source rectangle it covers, in whole source pixels.
    for (int y = 0; y < out.height; ++y) {
        // Neighbouring blocks meet without gap or overlap: 5 rows into 2 give rows 0-1 and 2-4.
        const int y0 = y * image.height / out.height;
        const int y1 = std::max(y0 + 1, (y + 1) * image.height / out.height);
        for (int x = 0; x < out.width; ++x) {
            const int x0 = x * image.width / out.width;
            const int x1 = std::max(x0 + 1, (x + 1) * image.width / out.width);
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = y0; sy < y1; ++sy) {
                const std::uint8_t* p = image.rgba.data() + (static_cast<std::size_t>(sy) * image.width + x0) * 4;
                for (int sx = x0; sx < x1; ++sx, p += 4) {
                    r += p[0] * p[3];
                    g += p[1] * p[3];
                    b += p[2] * p[3];
                    a += p[3];
                }
            }
            const double n = static_cast<double>(y1 - y0) * (x1 - x0);
            std::uint8_t* q = out.rgba.data() + (static_cast<std::size_t>(y) * out.width + x) * 4;
            // When the whole block is transparent, the colour keeps the zeros from resize and the
            // division by zero is avoided.
            if (a > 0) {
                q[0] = static_cast<std::uint8_t>(std::lround(r / a));
                q[1] = static_cast<std::uint8_t>(std::lround(g / a));
                q[2] = static_cast<std::uint8_t>(std::lround(b / a));
            }
            q[3] = static_cast<std::uint8_t>(std::lround(a / n));
        }
    }
    return out;
}

}  // namespace engine
