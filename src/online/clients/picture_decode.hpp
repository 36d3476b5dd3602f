#pragma once
// The last step of both image downloaders: a fetched body decoded into a picture.
#include <functional>
#include <optional>
#include <string>

#include "engine/image_codec.hpp"

namespace ludo::clients {

class MainThreadPoster;

// Hands the fetched `bytes` (nothing when the fetch failed) to the main thread, decodes them there
// and passes the picture to `done`: the picture library keeps per-thread state that a worker thread
// would leave behind. Without a codec, or when the bytes are no picture within the pixel limits,
// `done` gets nothing; the latter is logged as `notUsed` followed by the reason.
void PostDecoded(const MainThreadPoster& poster, const engine::IImageCodec* codec, std::optional<std::string> bytes,
                 std::string notUsed, std::function<void(std::optional<engine::Image>)> done);

// The last step of an icon's download, on the worker thread that fetched `bytes`: decoded, scaled
// down to fit `width` x `height` and made a PNG there, so that the main thread only gets the
// small PNG. Otherwise as PostDecoded.
void PostIcon(const MainThreadPoster& poster, const engine::IImageCodec* codec, std::optional<std::string> bytes,
              int width, int height, const std::string& notUsed, std::function<void(std::optional<std::string>)> done);

}  // namespace ludo::clients
