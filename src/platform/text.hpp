#pragma once
// Texts as textures through SDL2_ttf: the colour runs of a UIText laid out in lines (wrapped at the
// rectangle's width, '\n' breaks a line), each line aligned left, centred or right.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ui.hpp"
#include "platform/texture_sizes.hpp"

namespace ludo::platform {

// The file of the game's font (DejaVu Sans, or its bold face) as fontconfig finds it; empty if none.
std::string FindFontFile(bool bold);

struct TextTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;     // texture pixels
    float pixelSize = 0;  // the font size it was made at, output pixels
};

class TextCache {
public:
    // Empty paths: found through fontconfig.
    TextCache(SDL_Renderer* renderer, std::string regularFont = {}, std::string boldFont = {});
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The text drawn at `pixelSize` (font size in output pixels), wrapped at `wrapWidth` pixels at that
    // size, at most `maxLines` lines of it (a cut text ends in "…"): a text far longer than its
    // place costs no more than what is drawn. Nothing when the font cannot be opened (logged once).
    TextTexture Get(const engine::UIText& text, float pixelSize, float wrapWidth, int maxLines, std::uint64_t frame);
    void ClearTextures();
    void Evict(std::uint64_t frame);

private:
    TTF_Font* Font(bool bold, int pixelSize);
    SDL_Texture* Make(const engine::UIText& text, const std::vector<engine::TextRun>& runs, int pixelSize, int wrapWidth,
                      int maxLines);

    struct Laid {
        TextureSizes sizes;  // by font size and wrap width, in pixels
        std::uint64_t lastUsed = 0;
    };
    SDL_Renderer* renderer_;
    std::string files_[2];
    bool failed_[2] = {false, false};
    bool looked_[2] = {false, false};
    std::map<std::pair<bool, int>, TTF_Font*> fonts_;
    std::unordered_map<std::string, Laid> texts_;
};

}  // namespace ludo::platform
