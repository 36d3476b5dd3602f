#pragma once
// Texts as textures through SDL2_ttf: the colour runs of a UIText laid out in lines (wrapped at the
// rectangle's width, '\n' breaks a line), each line aligned left, centred or right. Devanagari is
// drawn with a font of its own, shaped by HarfBuzz (conjuncts and vowel signs joined), beside the
// Latin font's text on the same line.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/ui.hpp"
#include "platform/texture_sizes.hpp"

namespace ludo::platform {

enum class FontFace { Regular, Bold, Devanagari, DevanagariBold };
inline constexpr int kFontFaces = 4;

// The file of one of the game's fonts as fontconfig finds it: DejaVu Sans (or its bold face) for
// every script it covers, Noto Sans Devanagari (or another font that has Devanagari letters) for
// Hindi; empty if none.
std::string FindFontFile(FontFace face);
inline std::string FindFontFile(bool bold) { return FindFontFile(bold ? FontFace::Bold : FontFace::Regular); }

// Whether the text has a Devanagari letter or sign in it.
bool HasDevanagari(std::string_view text);

struct TextTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;     // texture pixels
    float pixelSize = 0;  // the font size it was made at, output pixels
};

class TextCache {
public:
    // Empty paths: found through fontconfig.
    TextCache(SDL_Renderer* renderer, std::string regularFont = {}, std::string boldFont = {},
              std::string devanagariFont = {}, std::string devanagariBoldFont = {});
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The text drawn at `pixelSize` (font size in output pixels), wrapped at `wrapWidth` pixels at that
    // size, at most `maxLines` lines of it (a cut text ends in "…"): a text far longer than its
    // place costs no more than what is drawn. Nothing when the font cannot be opened (logged once).
    TextTexture Get(const engine::UIText& text, float pixelSize, float wrapWidth, int maxLines, std::uint64_t frame);
    // How much smaller than `pixelSize` the text must be drawn to fit a box of `boxW` x `boxH` output
    // pixels: 1 when it fits as it is; otherwise the largest size at which its lines (wrapped at the
    // box's width) are no wider than the box and, past the first line, no taller, down to
    // kSmallestFit. A text no size fits is drawn at the smallest.
    float FitScale(const engine::UIText& text, float pixelSize, float boxW, float boxH, std::uint64_t frame);
    static constexpr float kSmallestFit = 0.6f;

    void ClearTextures();
    void Evict(std::uint64_t frame);

private:
    TTF_Font* Font(FontFace face, int pixelSize);
    std::vector<engine::TextRun> RunsOf(const engine::UIText& text, int pixelSize, int wrapWidth, int maxLines) const;
    SDL_Texture* Make(const engine::UIText& text, const std::vector<engine::TextRun>& runs, int pixelSize, int wrapWidth,
                      int maxLines);

    struct Laid {
        TextureSizes sizes;  // by font size and wrap width, in pixels
        std::uint64_t lastUsed = 0;
    };
    SDL_Renderer* renderer_;
    std::string files_[kFontFaces];
    bool failed_[kFontFaces] = {};
    bool looked_[kFontFaces] = {};
    bool unshaped_ = false;  // logged that Devanagari cannot be shaped
    std::map<std::pair<FontFace, int>, TTF_Font*> fonts_;
    std::unordered_map<std::string, Laid> texts_;
    struct Fit {
        float scale = 1;
        std::uint64_t lastUsed = 0;
    };
    std::unordered_map<std::string, Fit> fits_;  // by text, size and box
};

}  // namespace ludo::platform
