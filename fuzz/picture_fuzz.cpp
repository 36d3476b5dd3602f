// Pictures as the icon and creative downloads bring them: any bytes through the game's one image
// decoder (PNG and JPEG), within the limits the game decodes icons with. A refusal says why; a
// picture that decodes is within the limits, holds all its pixels, and comes back the same through
// the game's own PNG encoding.
// max_len: 2097152 (the largest picture a download takes)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/image_codec.hpp"
#include "platform/image_codec.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const engine::IImageCodec& codec = ludo::platform::ImageCodec();
    const engine::ImageLimits limits;
    std::string why;
    const auto image = codec.Decode(bytes, limits, &why);
    if (!image) {
        if (why.empty()) std::abort();
        return 0;
    }
    if (image->width < 1 || image->height < 1 || image->width > limits.maxWidth || image->height > limits.maxHeight ||
        image->rgba.size() != static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) * 4)
        std::abort();
    const auto png = codec.EncodePng(*image);
    if (!png) std::abort();
    const auto back = codec.Decode(*png, limits, &why);
    if (!back || back->width != image->width || back->height != image->height || back->rgba != image->rgba)
        std::abort();
    return 0;
}
