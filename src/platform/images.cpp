#include "platform/images.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "engine/devices.hpp"
#include "engine/log.hpp"
#include "platform/svg_check.hpp"

namespace ludo::platform {

namespace {
bool EndsWith(const std::string& s, const char* suffix) {
    const std::string t(suffix);
    return s.size() >= t.size() && std::equal(t.rbegin(), t.rend(), s.rbegin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}
}  // namespace

ImageCache::ImageCache(SDL_Renderer* renderer, std::filesystem::path assetsRoot,
                       std::filesystem::path pixelCacheFolder)
    : renderer_(renderer), root_(std::move(assetsRoot)), pixelCache_(std::move(pixelCacheFolder)) {}

ImageCache::~ImageCache() {
    // Pictures made one by one since the last frame are kept too.
    pixelCache_.WriteKept();
}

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
    // SDL_image keeps a little memory of a file without an <svg> element, so such files stop here.
    if (p.svg && p.bytes.find("<svg") == std::string::npos) {
        Fail(p, image, "cannot be read (not an SVG picture)");
    } else if (p.svg) {
        // The system's rasteriser trusts every number; one beyond reason could crash it.
        if (auto bad = InsaneSvgNumber(p.bytes)) Fail(p, image, "has a number out of any sane range (" + engine::Printable(*bad) + ")");
    }
    return p;
}

namespace {
// The attribute `name` of the tag s[begin, end): the position of its first character and its value.
std::optional<std::pair<size_t, std::string>> Attribute(const std::string& s, size_t begin, size_t end,
                                                        const std::string& name) {
    for (size_t at = s.find(name + "=", begin); at != std::string::npos && at < end; at = s.find(name + "=", at + 1)) {
        if (!std::isspace(static_cast<unsigned char>(s[at - 1]))) continue;
        const size_t open = at + name.size() + 1;
        if (open >= end || (s[open] != '"' && s[open] != '\'')) continue;
        const size_t close = s.find(s[open], open + 1);
        if (close == std::string::npos || close >= end) return std::nullopt;
        return std::pair{at, s.substr(open + 1, close - open - 1)};
    }
    return std::nullopt;
}

// The SVG with its root tag rewritten to fill `size` exactly: its own width and height replaced,
// the view box kept (made from the old size when missing) and preserveAspectRatio="none".
std::optional<std::string> StretchedSvg(const std::string& svg, PixelSize size) {
    const size_t tag = svg.find("<svg");
    const size_t end = tag == std::string::npos ? tag : svg.find('>', tag);
    if (end == std::string::npos) return std::nullopt;
    std::string head = svg.substr(tag, end - tag);
    std::string viewBox;
    if (auto vb = Attribute(head, 0, head.size(), "viewBox")) {
        viewBox = vb->second;
    } else {
        auto w = Attribute(head, 0, head.size(), "width"), h = Attribute(head, 0, head.size(), "height");
        if (!w || !h) return std::nullopt;
        viewBox = "0 0 " + w->second + " " + h->second;
    }
    // Four plain numbers, or the rewrite is not tried (units such as "mm" are left to the rasteriser).
    {
        std::string numbers = viewBox;
        for (char& c : numbers)
            if (c == ',') c = ' ';
        const char* p = numbers.c_str();
        char* next = nullptr;
        int count = 0;
        for (std::strtof(p, &next); next != p; std::strtof(p, &next)) {
            ++count;
            p = next;
        }
        while (*p == ' ') ++p;
        if (count != 4 || *p != '\0') return std::nullopt;
    }
    for (const char* name : {"width", "height", "viewBox", "preserveAspectRatio"})
        while (auto a = Attribute(head, 0, head.size(), name)) {
            const size_t close = head.find(head[a->first + std::strlen(name) + 1], a->first + std::strlen(name) + 2);
            head.erase(a->first, close + 1 - a->first);
        }
    head.insert(4, " width=\"" + std::to_string(size.w) + "\" height=\"" + std::to_string(size.h) + "\" viewBox=\"" +
                       viewBox + "\" preserveAspectRatio=\"none\"");
    return svg.substr(0, tag) + head + svg.substr(end);
}

// Multiplies every pixel by the tint (RGBA), as colour and alpha modulation would while drawing.
SDL_Surface* Tinted(SDL_Surface* surface, std::uint32_t tint) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    if (!argb || tint == kUntinted) return argb;
    const std::uint32_t tr = tint >> 24, tg = (tint >> 16) & 0xFF, tb = (tint >> 8) & 0xFF, ta = tint & 0xFF;
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) {
            const std::uint32_t c = row[x];
            const std::uint32_t a = ((c >> 24) * ta + 127) / 255, r = (((c >> 16) & 0xFF) * tr + 127) / 255,
                                g = (((c >> 8) & 0xFF) * tg + 127) / 255, b = ((c & 0xFF) * tb + 127) / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    SDL_UnlockSurface(argb);
    return argb;
}

// Safe on any thread: it reads only the file's bytes.
SDL_Surface* Rasterise(const std::string& bytes, bool svg, PixelSize size, std::uint32_t tint, std::string& error) {
    // An SVG is stretched to the box by the SVG itself (its aspect need not be the box's), so it is
    // rasterised once at exactly the size drawn and every frame copies it 1:1.
    const auto stretched = svg ? StretchedSvg(bytes, size) : std::nullopt;
    const std::string& source = stretched ? *stretched : bytes;
    SDL_RWops* rw = SDL_RWFromConstMem(source.data(), static_cast<int>(source.size()));
    SDL_Surface* surface = svg ? IMG_LoadSizedSVG_RW(rw, size.w, size.h) : IMG_Load_RW(rw, 0);
    SDL_RWclose(rw);
    if (!surface) {
        error = IMG_GetError();
        return nullptr;
    }
    surface = Tinted(surface, tint);
    if (!surface) error = SDL_GetError();
    return surface;
}
}  // namespace

SDL_Surface* ImageCache::Produce(const Picture& p, PixelSize size, std::uint32_t tint, std::string& error) {
    if (!pixelCache_.Enabled()) return Rasterise(p.bytes, true, size, tint, error);
    const std::string key = PixelCache::Key(p.bytes, size, tint);
    if (SDL_Surface* kept = pixelCache_.Load(key, size)) return kept;
    SDL_Surface* surface = Rasterise(p.bytes, true, size, tint, error);
    pixelCache_.Keep(key, surface);
    return surface;
}

SDL_Texture* ImageCache::Make(Picture& p, const std::string& image, PixelSize size, std::uint32_t tint,
                              SDL_Surface* made) {
    ++rasterisations_;
    std::string error;
    SDL_Surface* surface = made ? made : p.svg ? Produce(p, size, tint, error) : Rasterise(p.bytes, false, size, tint, error);
    if (!surface) {
        Fail(p, image, "cannot be read (" + error + ")");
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

void ImageCache::Prepare(const std::vector<Request>& requests, std::uint64_t frame) {
    // Pictures not drawn yet (the first frame, or after a resize): rasterised side by side.
    struct Job {
        Picture* picture;
        const Request* request;
        PixelSize size;
        SDL_Surface* surface = nullptr;
    };
    std::vector<Job> jobs;
    for (const auto& r : requests) {
        Picture& p = Load(r.image);
        if (p.failed || !p.svg || !p.sizes.Empty()) continue;
        const PixelSize size{std::max(r.size.w, 1), std::max(r.size.h, 1)};
        const bool duplicate = std::any_of(jobs.begin(), jobs.end(), [&](const Job& j) {
            return j.picture == &p && j.size == size && j.request->tint == r.tint;
        });
        if (!duplicate) jobs.push_back({&p, &r, size});
    }
    const unsigned threads = std::min<unsigned>(8, std::max(1u, std::thread::hardware_concurrency()));
    if (jobs.size() < 4 || threads < 2) {  // not worth the threads; Get makes them one by one
        pixelCache_.WriteKept();
        return;
    }
    std::atomic<size_t> next{0};
    auto work = [&] {
        std::string error;
        for (size_t i = next++; i < jobs.size(); i = next++)
            jobs[i].surface = Produce(*jobs[i].picture, jobs[i].size, jobs[i].request->tint, error);
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    // Textures belong to the renderer's thread.
    for (auto& j : jobs) {
        if (!j.surface) continue;  // Get tries again and logs why
        if (SDL_Texture* t = Make(*j.picture, j.request->image, j.size, j.request->tint, j.surface))
            j.picture->sizes.Add(j.size, j.request->tint, t, frame);
    }
    pixelCache_.WriteKept();
}

ImageCache::Found ImageCache::Get(const std::string& image, PixelSize size, std::uint32_t tint, std::uint64_t frame) {
    size.w = std::max(size.w, 1);
    size.h = std::max(size.h, 1);
    Picture& p = Load(image);
    if (!p.failed) {
        // A bitmap has one size; it is scaled as drawn.
        const PixelSize want = p.svg ? size : PixelSize{0, 0};
        if (auto* e = p.sizes.Exact(want, tint, frame)) return {e->texture, true};
        if (p.sizes.ShouldMake(want, tint, frame)) {
            if (SDL_Texture* t = Make(p, image, want, tint)) return {p.sizes.Add(want, tint, t, frame).texture, true};
        } else if (auto* e = p.sizes.Nearest(want, frame)) {
            return {e->texture, false};
        } else if (SDL_Texture* t = Make(p, image, want, kUntinted)) {
            // Only tinted variants so far, and the tint is moving: an untinted one to modulate.
            return {p.sizes.Add(want, kUntinted, t, frame).texture, false};
        }
    }
    if (image == kPlaceholderImage) return {};
    return Get(kPlaceholderImage, size, kUntinted, frame);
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
