#include "online/clients/picture_decode.hpp"

#include "engine/log.hpp"
#include "online/clients/worker.hpp"

namespace ludo::clients {

void PostDecoded(const MainThreadPoster& poster, const engine::IImageCodec* codec, std::optional<std::string> bytes,
                 std::string notUsed, std::function<void(std::optional<engine::Image>)> done) {
    poster.Post([codec, bytes = std::move(bytes), notUsed = std::move(notUsed), done = std::move(done)] {
        std::optional<engine::Image> image;
        if (bytes && codec) {
            std::string why;
            image = codec->Decode(*bytes, engine::ImageLimits{}, &why);
            if (!image) engine::Log(notUsed + why);
        }
        done(std::move(image));
    });
}

}  // namespace ludo::clients
