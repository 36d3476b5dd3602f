#pragma once
// PNG and JPEG pictures through SDL2_image.
#include "engine/image_codec.hpp"

namespace ludo::platform {

class SdlImageCodec : public engine::IImageCodec {
public:
    std::optional<engine::Image> Decode(std::string_view bytes, const engine::ImageLimits& limits,
                                        std::string* why) const override;
    std::optional<std::string> EncodePng(const engine::Image& image) const override;
    void ForgetThreadState() const override;
};

// The one codec of the program (it keeps no state).
const SdlImageCodec& ImageCodec();

}  // namespace ludo::platform
