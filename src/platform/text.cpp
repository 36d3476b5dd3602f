#include "platform/text.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/log.hpp"

namespace ludo::platform {

namespace {
std::string MatchFont(const char* name) {
    std::string file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
    if (!pattern) return file;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}
}  // namespace

std::string FindFontFile(bool bold) {
    // Both faces in one visit, after which fontconfig's memory is handed back.
    static const std::pair<std::string, std::string> files = [] {
        std::pair<std::string, std::string> f{MatchFont("DejaVu Sans"), MatchFont("DejaVu Sans:bold")};
        FcFini();
        return f;
    }();
    return bold ? files.second : files.first;
}

namespace {

Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

std::string KeyOf(const engine::UIText& text, const std::vector<engine::TextRun>& runs, int maxLines) {
    std::string key;
    key += text.bold ? 'b' : 'r';
    key += static_cast<char>('0' + static_cast<int>(text.align));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g|%d|", text.fontSize, maxLines);
    key += buf;
    for (const auto& run : runs) {
        std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x", Channel(run.color.r), Channel(run.color.g),
                      Channel(run.color.b), Channel(run.color.a));
        key += buf;
        key += run.text;
        key += '\x1f';
    }
    return key;
}

struct Piece {
    std::string text;
    SDL_Color color;
    int width;
};
struct Line {
    std::vector<Piece> pieces;
    int width = 0;
};

// Greedy word wrap over coloured runs; spaces stay with the word before them. Past `maxLines`
// lines the rest is left out and the last line ends in "…".
std::vector<Line> Layout(TTF_Font* font, const std::vector<engine::TextRun>& runs, int wrapWidth, int maxLines) {
    std::vector<Line> lines(1);
    bool cut = false;
    auto measure = [&](const std::string& s) {
        int w = 0, h = 0;
        TTF_SizeUTF8(font, s.c_str(), &w, &h);
        return w;
    };
    for (const auto& run : runs) {
        const SDL_Color color{Channel(run.color.r), Channel(run.color.g), Channel(run.color.b), Channel(run.color.a)};
        size_t i = 0;
        while (i < run.text.size() && !cut) {
            if (run.text[i] == '\n') {
                if (static_cast<int>(lines.size()) >= maxLines) {
                    cut = true;
                    break;
                }
                lines.emplace_back();
                ++i;
                continue;
            }
            size_t end = i;
            while (end < run.text.size() && run.text[end] != ' ' && run.text[end] != '\n') ++end;
            while (end < run.text.size() && run.text[end] == ' ') ++end;
            std::string word = run.text.substr(i, end - i);
            i = end;
            int w = measure(word);
            Line& line = lines.back();
            std::string trimmed = word;
            while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
            if (line.width > 0 && wrapWidth > 0 && line.width + measure(trimmed) > wrapWidth) {
                // The line so far loses its trailing spaces; the word starts the next one.
                if (!line.pieces.empty()) {
                    Piece& last = line.pieces.back();
                    while (!last.text.empty() && last.text.back() == ' ') last.text.pop_back();
                    line.width -= last.width;
                    last.width = last.text.empty() ? 0 : measure(last.text);
                    line.width += last.width;
                }
                if (static_cast<int>(lines.size()) >= maxLines) {
                    cut = true;
                    break;
                }
                lines.emplace_back();
            }
            Line& target = lines.back();
            if (!target.pieces.empty() && target.pieces.back().color.r == color.r &&
                target.pieces.back().color.g == color.g && target.pieces.back().color.b == color.b &&
                target.pieces.back().color.a == color.a) {
                // Same colour: measure the joined text so kerning and rounding stay right.
                Piece& last = target.pieces.back();
                target.width -= last.width;
                last.text += word;
                last.width = measure(last.text);
                target.width += last.width;
            } else {
                target.pieces.push_back({word, color, w});
                target.width += w;
            }
        }
    }
    if (cut && !lines.back().pieces.empty()) {
        Line& last = lines.back();
        Piece& piece = last.pieces.back();
        while (!piece.text.empty() && piece.text.back() == ' ') piece.text.pop_back();
        last.width -= piece.width;
        piece.text += "\u2026";
        piece.width = measure(piece.text);
        last.width += piece.width;
    }
    return lines;
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, std::string regularFont, std::string boldFont) : renderer_(renderer) {
    files_[0] = std::move(regularFont);
    files_[1] = std::move(boldFont);
    looked_[0] = !files_[0].empty();
    looked_[1] = !files_[1].empty();
}

TextCache::~TextCache() {
    texts_.clear();
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
}

TTF_Font* TextCache::Font(bool bold, int pixelSize) {
    const int face = bold ? 1 : 0;
    if (failed_[face]) return nullptr;
    auto it = fonts_.find({bold, pixelSize});
    if (it != fonts_.end()) return it->second;
    if (!looked_[face]) {
        looked_[face] = true;
        files_[face] = FindFontFile(bold);
    }
    TTF_Font* font = files_[face].empty() ? nullptr : TTF_OpenFont(files_[face].c_str(), pixelSize);
    if (!font) {
        failed_[face] = true;
        engine::Log(std::string("Font ") + (files_[face].empty() ? (bold ? "DejaVu Sans Bold" : "DejaVu Sans") : files_[face]) +
                    " cannot be opened (" + (files_[face].empty() ? "fontconfig found none" : TTF_GetError()) +
                    "); drawing placeholders for text");
        return nullptr;
    }
    fonts_[{bold, pixelSize}] = font;
    return font;
}

SDL_Texture* TextCache::Make(const engine::UIText& text, const std::vector<engine::TextRun>& runs, int pixelSize,
                             int wrapWidth, int maxLines) {
    TTF_Font* font = Font(text.bold, pixelSize);
    if (!font) return nullptr;
    const auto lines = Layout(font, runs, wrapWidth, maxLines);
    const int lineSkip = TTF_FontLineSkip(font);
    int w = 1;
    for (const auto& l : lines) w = std::max(w, l.width);
    const int h = std::max(1, lineSkip * static_cast<int>(lines.size()));
    SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!block) return nullptr;
    SDL_FillRect(block, nullptr, 0);
    int y = 0;
    for (const auto& line : lines) {
        int x = text.align == engine::UIText::Align::Left     ? 0
                : text.align == engine::UIText::Align::Right ? w - line.width
                                                              : (w - line.width) / 2;
        for (const auto& piece : line.pieces) {
            if (piece.text.empty()) continue;
            SDL_Color opaque = piece.color;
            opaque.a = 255;
            SDL_Surface* s = TTF_RenderUTF8_Blended(font, piece.text.c_str(), opaque);
            if (!s) continue;
            if (piece.color.a != 255) {
                // The run's own alpha scales the glyphs' coverage.
                SDL_LockSurface(s);
                for (int row = 0; row < s->h; ++row) {
                    auto* px = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + row * s->pitch);
                    for (int col = 0; col < s->w; ++col) {
                        const Uint32 a = (px[col] >> 24) * piece.color.a / 255;
                        px[col] = (px[col] & 0x00FFFFFF) | (a << 24);
                    }
                }
                SDL_UnlockSurface(s);
            }
            // Pieces sit side by side, so copying (not blending) keeps their edges' alpha exact.
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
            SDL_Rect dst{x, y, s->w, s->h};
            SDL_BlitSurface(s, nullptr, block, &dst);
            x += piece.width;
            SDL_FreeSurface(s);
        }
        y += lineSkip;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, block);
    SDL_FreeSurface(block);
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    }
    return texture;
}

TextTexture TextCache::Get(const engine::UIText& text, float pixelSize, float wrapWidth, int maxLines, std::uint64_t frame) {
    const int px = std::max(1, static_cast<int>(std::lround(pixelSize)));
    // The wrap width scales with the font size, so the layout of one text is the same at any size.
    const int wrap = std::max(1, static_cast<int>(std::lround(wrapWidth * px / pixelSize)));
    maxLines = std::max(1, maxLines);
    // No glyph is narrower than about a quarter of the font size, so more characters than this
    // could not be drawn in the lines; at four bytes a character (and some mark-up) the text is
    // cut before it is even read into runs.
    const std::size_t mostChars = static_cast<std::size_t>(maxLines) * (static_cast<std::size_t>(wrap) * 4 / px + 1);
    const std::size_t mostBytes = mostChars * 4 + 256;
    const auto runs = text.text.size() > mostBytes
                          ? engine::ParseColorMarkup(engine::Shortened(std::string_view(text.text).substr(0, mostBytes), mostChars), text.color)
                          : text.Runs();
    Laid& laid = texts_[KeyOf(text, runs, maxLines)];
    laid.lastUsed = frame;
    const PixelSize want{px, wrap};
    TextureSizes::Entry* e = laid.sizes.Exact(want, kUntinted, frame);
    if (!e && laid.sizes.ShouldMake(want, kUntinted, frame))
        if (SDL_Texture* t = Make(text, runs, px, wrap, maxLines)) e = &laid.sizes.Add(want, kUntinted, t, frame);
    if (!e) e = laid.sizes.Nearest(want, frame);
    if (!e) return {};
    TextTexture out{e->texture, 0, 0, static_cast<float>(e->size.w)};
    SDL_QueryTexture(e->texture, nullptr, nullptr, &out.w, &out.h);
    return out;
}

void TextCache::ClearTextures() { texts_.clear(); }

void TextCache::Evict(std::uint64_t frame) {
    std::erase_if(texts_, [&](auto& kv) { return kv.second.lastUsed + 120 < frame; });
    for (auto& [key, laid] : texts_) laid.sizes.Evict(frame, 120);
}

}  // namespace ludo::platform
