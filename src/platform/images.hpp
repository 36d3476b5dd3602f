#pragma once
// Art as textures: SVG rasterised by SDL2_image at the pixel size it is drawn at, PNG loaded once.
// A missing or broken file gives one log line and the placeholder picture in its place.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/pixel_cache.hpp"
#include "platform/texture_sizes.hpp"

namespace ludo::platform {

inline constexpr const char* kPlaceholderImage = "art/placeholder.svg";

class ImageCache {
public:
    // `assetsRoot` is the folder the images' paths are relative to (the game's assets/); rasterised
    // pictures are kept in `pixelCacheFolder` for the next start (empty: not kept).
    ImageCache(SDL_Renderer* renderer, std::filesystem::path assetsRoot, std::filesystem::path pixelCacheFolder = {});
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    struct Found {
        SDL_Texture* texture = nullptr;
        bool tinted = false;  // the tint is in the pixels already
    };
    // The texture to draw `image` with at `size` output pixels and `tint` (RGBA): the picture itself,
    // else the placeholder, else no texture (the caller then draws a plain box).
    Found Get(const std::string& image, PixelSize size, std::uint32_t tint, std::uint64_t frame);
    // Forgets every rasterisation (after a resize); files already read stay in memory.
    void ClearTextures();
    struct Request {
        std::string image;
        PixelSize size;
        std::uint32_t tint = kUntinted;
    };
    // Makes, on several threads at once, the pictures of this frame that have no texture yet.
    void Prepare(const std::vector<Request>& requests, std::uint64_t frame);
    // Frees sizes no longer drawn.
    void Evict(std::uint64_t frame);
    // Whether the file loaded and decoded (false for missing and broken ones, once tried).
    bool Failed(const std::string& image) const;
    // How many times art was turned into a texture so far.
    int Rasterisations() const { return rasterisations_; }

private:
    struct Picture {
        bool read = false;
        bool failed = false;
        bool svg = false;
        std::string bytes;
        TextureSizes sizes;
    };
    Picture& Load(const std::string& image);
    // `made`: a surface rasterised already (taken over), else it is rasterised here.
    SDL_Texture* Make(Picture& p, const std::string& image, PixelSize size, std::uint32_t tint,
                      SDL_Surface* made = nullptr);
    void Fail(Picture& p, const std::string& image, const std::string& why);
    // An SVG's pixels at `size` and `tint`: from the pixel cache, else rasterised (and kept for it).
    // Safe on any thread.
    SDL_Surface* Produce(const Picture& p, PixelSize size, std::uint32_t tint, std::string& error);

    SDL_Renderer* renderer_;
    std::filesystem::path root_;
    std::unordered_map<std::string, Picture> pictures_;
    int rasterisations_ = 0;
    PixelCache pixelCache_;
};

}  // namespace ludo::platform
