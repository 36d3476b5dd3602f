/*
 * Holds one picture's textures by size and tint, and decides when another is worth making.
 * ShouldMake tracks repeated requests in pending_, and Add turns a request into an entry whose
 * texture is owned here until Evict or Clear destroys it. Entry pointers and references point into
 * a vector, so they must not be kept across Add, Evict or Clear.
 */
#include "platform/texture_sizes.hpp"

#include <algorithm>

namespace ludo::platform {

TextureSizes::Entry* TextureSizes::Exact(PixelSize size, std::uint32_t tint, std::uint64_t frame) {
    for (auto& e : entries_)
        if (e.size == size && e.tint == tint) {
            e.lastUsed = frame;
            return &e;
        }
    return nullptr;
}

bool TextureSizes::ShouldMake(PixelSize size, std::uint32_t tint, std::uint64_t frame) {
    if (entries_.empty()) return true;
    // A request that skips a frame starts over: first asked for at frame 10, it is granted at 11,
    // but if next asked for at 12, 10 + 1 < 12 drops it.
    std::erase_if(pending_, [&](const Pending& p) { return p.last + 1 < frame; });
    for (auto& p : pending_)
        if (p.size == size && p.tint == tint) {
            p.last = frame;
            return p.first < frame;
        }
    pending_.push_back({size, tint, frame, frame});
    return false;
}

TextureSizes::Entry* TextureSizes::Nearest(PixelSize size, std::uint64_t frame) {
    Entry* best = nullptr;
    int bestDistance = 0;
    for (auto& e : entries_) {
        // A baked-in tint cannot be swapped for another, so the result is null when every entry is
        // tinted.
        if (e.tint != kUntinted) continue;
        const int d = std::abs(e.size.w - size.w) + std::abs(e.size.h - size.h);
        if (!best || d < bestDistance) {
            best = &e;
            bestDistance = d;
        }
    }
    if (best) best->lastUsed = frame;
    return best;
}

TextureSizes::Entry& TextureSizes::Add(PixelSize size, std::uint32_t tint, SDL_Texture* texture, std::uint64_t frame) {
    std::erase_if(pending_, [&](const Pending& p) { return p.size == size && p.tint == tint; });
    entries_.push_back({size, tint, texture, frame});
    return entries_.back();
}

void TextureSizes::Evict(std::uint64_t frame, std::uint64_t maxAge) {
    if (entries_.size() < 2) return;
    std::uint64_t newest = 0;
    for (const auto& e : entries_) newest = std::max(newest, e.lastUsed);
    std::erase_if(entries_, [&](Entry& e) {
        // Entries sharing the newest frame all stay, whatever their age, so eviction never empties
        // the list.
        if (e.lastUsed == newest || e.lastUsed + maxAge >= frame) return false;
        SDL_DestroyTexture(e.texture);
        return true;
    });
}

void TextureSizes::Clear() {
    for (auto& e : entries_) SDL_DestroyTexture(e.texture);
    entries_.clear();
    pending_.clear();
}

}  // namespace ludo::platform
