#include "platform/images.hpp"

#include <SDL_image.h>

#include <algorithm>

#include "engine/devices.hpp"
#include "engine/log.hpp"

namespace ludo::platform {

namespace {
bool EndsWith(const std::string& s, const char* suffix) {
    const std::string t(suffix);
    return s.size() >= t.size() && std::equal(t.rbegin(), t.rend(), s.rbegin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}
}  // namespace

ImageCache::ImageCache(SDL_Renderer* renderer, std::filesystem::path assetsRoot)
    : renderer_(renderer), root_(std::move(assetsRoot)) {}

ImageCache::~ImageCache() = default;

void ImageCache::Fail(Picture& p, const std::string& image, const std::string& why) {
    p.failed = true;
    p.bytes.clear();
    engine::Log("Art file " + (root_ / image).string() + " " + why + "; drawing a placeholder");
}

ImageCache::Picture& ImageCache::Load(const std::string& image) {
    Picture& p = pictures_[image];
    if (p.read) return p;
    p.read = true;
    p.svg = EndsWith(image, ".svg");
    if (image.find("..") != std::string::npos) {
        Fail(p, image, "is outside the art folder");
        return p;
    }
    auto bytes = engine::ReadWholeFile(root_ / image);
    if (!bytes) {
        Fail(p, image, "is missing");
        return p;
    }
    p.bytes = std::move(*bytes);
    return p;
}

SDL_Texture* ImageCache::Make(Picture& p, const std::string& image, PixelSize size) {
    SDL_RWops* rw = SDL_RWFromConstMem(p.bytes.data(), static_cast<int>(p.bytes.size()));
    SDL_Surface* surface = p.svg ? IMG_LoadSizedSVG_RW(rw, size.w, size.h) : IMG_Load_RW(rw, 0);
    SDL_RWclose(rw);
    if (!surface) {
        Fail(p, image, std::string("cannot be read (") + IMG_GetError() + ")");
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (!texture) {
        Fail(p, image, std::string("cannot become a texture (") + SDL_GetError() + ")");
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

SDL_Texture* ImageCache::Get(const std::string& image, PixelSize size, std::uint64_t frame) {
    size.w = std::max(size.w, 1);
    size.h = std::max(size.h, 1);
    Picture& p = Load(image);
    if (!p.failed) {
        // A bitmap has one size; it is scaled as drawn.
        const PixelSize want = p.svg ? size : PixelSize{0, 0};
        if (auto* e = p.sizes.Exact(want, frame)) return e->texture;
        if (!p.svg || p.sizes.ShouldMake(want, frame)) {
            if (SDL_Texture* t = Make(p, image, want)) return p.sizes.Add(want, t, frame).texture;
        } else if (auto* e = p.sizes.Nearest(want, frame)) {
            return e->texture;
        }
    }
    if (image == kPlaceholderImage) return nullptr;
    return Get(kPlaceholderImage, size, frame);
}

void ImageCache::ClearTextures() {
    for (auto& [name, p] : pictures_) p.sizes.Clear();
}

void ImageCache::Evict(std::uint64_t frame) {
    for (auto& [name, p] : pictures_) p.sizes.Evict(frame, 120);
}

bool ImageCache::Failed(const std::string& image) const {
    auto it = pictures_.find(image);
    return it != pictures_.end() && it->second.failed;
}

}  // namespace ludo::platform
