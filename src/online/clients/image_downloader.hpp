#pragma once
// The image downloader: a link fetched and decoded into a picture, handed back on the main thread.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "engine/image_codec.hpp"

namespace ludo {

class IImageDownloader {
public:
    virtual ~IImageDownloader() = default;
    // Fetches `url` and decodes it. `done` runs once, on the main thread, with the picture, or with
    // nothing when the link is not http or https, the fetch fails, the body is larger than the size
    // limit, or it is not a picture within the pixel limits (each logged in one line). Downloads run
    // side by side and end in any order; each is fetched on a worker thread and decoded on the
    // main thread.
    // Local form: the link's last path segment names a file in the backend folder's images/ folder.
    virtual void Download(const std::string& url, std::function<void(std::optional<engine::Image>)> done) = 0;
    // The same for an icon: decoded, scaled down to fit `width` x `height` pixels and made a PNG
    // file on the worker thread; `done` gets the PNG's bytes, or nothing as above.
    virtual void DownloadIcon(const std::string& url, int width, int height,
                              std::function<void(std::optional<std::string> png)> done) = 0;
};

}  // namespace ludo
