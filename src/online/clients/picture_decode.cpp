/*
 * Decodes fetched bytes and posts the result to the main thread, as a picture or as a small PNG.
 * Both functions call `done` with nothing when the bytes or the codec are missing, so a failed
 * download is still answered.
 */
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

void PostIcon(const MainThreadPoster& poster, const engine::IImageCodec* codec, std::optional<std::string> bytes,
              int width, int height, const std::string& notUsed, std::function<void(std::optional<std::string>)> done) {
    std::optional<std::string> png;
    if (bytes && codec) {
        std::string why;
        if (auto image = codec->Decode(*bytes, engine::ImageLimits{}, &why)) {
            // Encoding can fail after a good decode; `png` then stays empty and has its own log
            // text.
            png = codec->EncodePng(engine::ScaledToFit(*image, width, height));
            if (!png) engine::Log(notUsed + "it could not be made into a PNG file");
        } else {
            engine::Log(notUsed + why);
        }
        // Comes after the last codec call and also after a failed decode, so that this worker
        // thread keeps no picture library state.
        codec->ForgetThreadState();
    }
    poster.Post([png = std::move(png), done = std::move(done)]() mutable { done(std::move(png)); });
}

}  // namespace ludo::clients
