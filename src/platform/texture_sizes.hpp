#pragma once
// The rasterisations of one picture at the pixel sizes (and tints) it has been drawn at. A variant that
// is asked for two frames running is made exactly, so art at rest is copied 1:1 with its tint baked
// in (the software renderer's fastest path); one that changes every frame, as under a scale or colour
// tween, is drawn from the nearest untinted one already made, resampled and colour-modulated.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace ludo::platform {

struct PixelSize {
    int w = 0, h = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

inline constexpr std::uint32_t kUntinted = 0xFFFFFFFF;  // RGBA

class TextureSizes {
public:
    struct Entry {
        PixelSize size;  // the size it was asked for
        std::uint32_t tint = kUntinted;  // baked into the pixels
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsed = 0;
    };

    TextureSizes() = default;
    TextureSizes(const TextureSizes&) = delete;
    TextureSizes& operator=(const TextureSizes&) = delete;
    TextureSizes(TextureSizes&& o) noexcept : entries_(std::move(o.entries_)), pending_(std::move(o.pending_)) {
        o.entries_.clear();
    }
    ~TextureSizes() { Clear(); }

    // The texture made for exactly this size and tint, if there is one.
    Entry* Exact(PixelSize size, std::uint32_t tint, std::uint64_t frame);
    // Whether this variant should be made now: nothing is made yet, or it held still for two frames.
    bool ShouldMake(PixelSize size, std::uint32_t tint, std::uint64_t frame);
    // The untinted texture nearest in size, for drawing scaled and modulated.
    Entry* Nearest(PixelSize size, std::uint64_t frame);
    Entry& Add(PixelSize size, std::uint32_t tint, SDL_Texture* texture, std::uint64_t frame);
    bool Empty() const { return entries_.empty(); }
    // Frees sizes unused for `maxAge` frames, keeping the one used last.
    void Evict(std::uint64_t frame, std::uint64_t maxAge);
    void Clear();

private:
    struct Pending {
        PixelSize size;
        std::uint32_t tint;
        std::uint64_t first, last;
    };
    std::vector<Entry> entries_;
    std::vector<Pending> pending_;
};

}  // namespace ludo::platform
