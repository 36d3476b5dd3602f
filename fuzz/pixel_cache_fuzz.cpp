// Kept pictures (the entries in the data folder's pictures/): any bytes as an entry, asked for at
// the size its header claims and at another. A damaged entry is a miss, never a crash or a huge
// allocation; the picture rasterised again is kept in its place and read back pixel for pixel.
// max_len: 4194304 (a kept picture of a large window)
#include <SDL.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/pixel_cache.hpp"
#include "run_folder.hpp"

namespace {

using ludo::platform::PixelCache;
using ludo::platform::PixelSize;

const std::filesystem::path& Folder() { return fuzz::RunFolder("pixels"); }

// A surface of exactly `size` standing for the picture rasterised again.
SDL_Surface* Rasterised(PixelSize size) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size.w, size.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) std::abort();
    auto* pixels = static_cast<unsigned char*>(s->pixels);
    for (int y = 0; y < size.h; ++y)
        for (int x = 0; x < size.w * 4; ++x) pixels[y * s->pitch + x] = static_cast<unsigned char>(x * 7 + y * 13);
    return s;
}

bool SamePixels(const SDL_Surface* a, const SDL_Surface* b) {
    if (a->w != b->w || a->h != b->h || a->format->format != b->format->format) return false;
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<const unsigned char*>(a->pixels) + y * a->pitch,
                        static_cast<const unsigned char*>(b->pixels) + y * b->pitch,
                        static_cast<std::size_t>(a->w) * 4) != 0)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& folder = Folder();
    const std::string key = "entry.px";
    // The size the entry's header claims (width and height after the 8-byte magic), kept small
    // enough for many runs a second; and a size it does not claim.
    PixelSize claimed{3, 5};
    if (size >= 16) {
        std::uint32_t w, h;
        std::memcpy(&w, data + 8, 4);
        std::memcpy(&h, data + 12, 4);
        if (w >= 1 && h >= 1 && w <= 256 && h <= 256) claimed = {static_cast<int>(w), static_cast<int>(h)};
    }
    // Writing an entry waits for the disk, so one input in 64 also checks that a miss is kept
    // again in its place and read back.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001b3ull;
    bool rewrite = hash % 64 == 0;
    for (const PixelSize asked : {claimed, PixelSize{claimed.h + 1, claimed.w}}) {
        // The harness's own scratch file, not a file of the game.
        std::ofstream(folder / key, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        {
            PixelCache cache(folder);
            if (SDL_Surface* kept = cache.Load(key, asked)) {
                if (kept->w != asked.w || kept->h != asked.h || kept->format->format != SDL_PIXELFORMAT_ARGB8888)
                    std::abort();
                SDL_FreeSurface(kept);
                continue;
            }
            if (!rewrite) continue;
            rewrite = false;
        }
        SDL_Surface* again = Rasterised(asked);
        {
            PixelCache cache(folder);
            cache.Keep(key, again);
            cache.WriteKept();
        }  // waits for the write
        PixelCache next(folder);
        SDL_Surface* read = next.Load(key, asked);
        if (!read || !SamePixels(read, again)) std::abort();
        SDL_FreeSurface(read);
        SDL_FreeSurface(again);
    }
    return 0;
}
