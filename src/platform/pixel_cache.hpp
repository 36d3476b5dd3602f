#pragma once
// Rasterised pictures kept on disk between runs, so that a start does not rasterise the same art at
// the same size again: the first frame then only reads pixels. An entry is named after the picture's
// bytes, its pixel size and its tint, so a changed picture or window size simply misses.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/texture_sizes.hpp"

namespace ludo::platform {

class PixelCache {
public:
    // The folder holds at most `cap` bytes of entries after a write.
    static constexpr std::uintmax_t kFolderCap = 64u << 20;
    // Pictures larger than this are neither stored nor read (a damaged header cannot ask for more).
    static constexpr int kMaxSide = 8192;

    // `folder` empty: nothing is read or kept.
    explicit PixelCache(std::filesystem::path folder = {}, std::uintmax_t cap = kFolderCap);
    ~PixelCache();  // waits for a write in progress
    PixelCache(const PixelCache&) = delete;
    PixelCache& operator=(const PixelCache&) = delete;

    bool Enabled() const { return !folder_.empty(); }
    // The entry's file name for a rasterisation of `bytes` at `size` with `tint`.
    static std::string Key(std::string_view bytes, PixelSize size, std::uint32_t tint);
    // The stored pixels as an ARGB8888 surface of exactly `size`, or null when the entry is missing
    // or damaged in any way. Safe on any thread.
    SDL_Surface* Load(const std::string& key, PixelSize size) const;
    // Keeps a copy of an ARGB8888 surface's pixels to be written by WriteKept. Safe on any thread.
    void Keep(const std::string& key, const SDL_Surface* surface);
    // Writes the kept entries on a thread of its own, so that no frame waits for the disk, and
    // then trims the folder to its size cap, oldest entries first.
    void WriteKept();

private:
    std::filesystem::path folder_;
    std::uintmax_t cap_;
    std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> kept_;  // file name, file bytes
    std::thread writer_;
};

}  // namespace ludo::platform
