#pragma once
// The rasterisations of one picture at the pixel sizes it has been drawn at. A size that is asked for
// two frames running is made exactly (so art at rest is drawn 1:1 and sharp); a size that changes
// every frame, as under a scale tween, is drawn from the nearest one already made.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace ludo::platform {

struct PixelSize {
    int w = 0, h = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

class TextureSizes {
public:
    struct Entry {
        PixelSize size;  // the size it was asked for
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

    // The texture made for exactly this size, if there is one.
    Entry* Exact(PixelSize size, std::uint64_t frame);
    // Whether this size should be made now: nothing is made yet, or the size held still for two frames.
    bool ShouldMake(PixelSize size, std::uint64_t frame);
    // The texture nearest in size, for drawing scaled.
    Entry* Nearest(PixelSize size, std::uint64_t frame);
    Entry& Add(PixelSize size, SDL_Texture* texture, std::uint64_t frame);
    bool Empty() const { return entries_.empty(); }
    // Frees sizes unused for `maxAge` frames, keeping the one used last.
    void Evict(std::uint64_t frame, std::uint64_t maxAge);
    void Clear();

private:
    struct Pending {
        PixelSize size;
        std::uint64_t first, last;
    };
    std::vector<Entry> entries_;
    std::vector<Pending> pending_;
};

}  // namespace ludo::platform
