#include "platform/text.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/log.hpp"

namespace ludo::platform {

namespace {
// The file fontconfig matches to `name`; empty if none, or if `mustHave` (a code point) is not in it,
// since fontconfig falls back to another family rather than match nothing.
std::string MatchFont(const char* name, FcChar32 mustHave = 0) {
    std::string file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
    if (!pattern) return file;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* path = nullptr;
        FcCharSet* chars = nullptr;
        const bool covers = mustHave == 0 || (FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) == FcResultMatch &&
                                              FcCharSetHasChar(chars, mustHave));
        if (covers && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

const char* FaceName(FontFace face) {
    switch (face) {
        case FontFace::Regular: return "DejaVu Sans";
        case FontFace::Bold: return "DejaVu Sans Bold";
        case FontFace::Devanagari: return "Noto Sans Devanagari";
        case FontFace::DevanagariBold: return "Noto Sans Devanagari Bold";
    }
    return "";
}

bool IsDevanagari(char32_t c) {
    return (c >= 0x0900 && c <= 0x097F) || (c >= 0xA8E0 && c <= 0xA8FF) || (c >= 0x1CD0 && c <= 0x1CFF);
}

// The code point at `i` of UTF-8 text, moving `i` past it; a byte that starts none is U+FFFD.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (next & 0x3F);
    }
    i += length;
    return c;
}
}  // namespace

std::string FindFontFile(FontFace face) {
    // Every face in one visit, after which fontconfig's memory is handed back.
    static const std::array<std::string, kFontFaces> files = [] {
        std::array<std::string, kFontFaces> f{MatchFont("DejaVu Sans"), MatchFont("DejaVu Sans:bold"),
                                              MatchFont("Noto Sans Devanagari:lang=hi", 0x0915),
                                              MatchFont("Noto Sans Devanagari:bold:lang=hi", 0x0915)};
        FcFini();
        return f;
    }();
    return files[static_cast<int>(face)];
}

bool HasDevanagari(std::string_view text) {
    // Devanagari's blocks in UTF-8 begin with these two bytes: U+0900-097F, U+1CC0-1CFF, U+A8C0-A8FF.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const auto a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(text[i + 1]);
        if ((a == 0xE0 && (b == 0xA4 || b == 0xA5)) || (a == 0xE1 && b == 0xB3) || (a == 0xEA && b == 0xA3)) {
            std::size_t at = i;
            if (IsDevanagari(NextCodePoint(text, at))) return true;
        }
    }
    return false;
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

// The fonts one text is drawn with at one size: the Latin font, and the Devanagari one for a text
// with Devanagari in it.
struct Faces {
    TTF_Font* latin = nullptr;
    TTF_Font* devanagari = nullptr;
    int ascent = 0;    // pixels above the baseline of a line
    int lineSkip = 0;  // pixels from one line's top to the next's
};

// The faces of one text: the Latin font's line, or, with a Devanagari font beside it, one baseline
// for both with room for the taller one above and below it.
Faces FacesOf(TTF_Font* latin, TTF_Font* devanagari) {
    Faces faces{latin, devanagari, TTF_FontAscent(latin), TTF_FontLineSkip(latin)};
    if (devanagari) {
        const int below = std::max(faces.lineSkip - faces.ascent, TTF_FontLineSkip(devanagari) - TTF_FontAscent(devanagari));
        faces.ascent = std::max(faces.ascent, TTF_FontAscent(devanagari));
        faces.lineSkip = faces.ascent + below;
    }
    return faces;
}

// Calls `f(font, part)` for each stretch of `s` drawn with one font, in order: Devanagari, and the
// spaces, digits and signs after it that its font also has, with the Devanagari font; the rest
// with the Latin one. A stretch is shaped whole, so a conjunct is never split.
template <typename F>
void ForEachFontRun(const Faces& faces, const std::string& s, F&& f) {
    if (!faces.devanagari) {
        f(faces.latin, s);
        return;
    }
    TTF_Font* current = nullptr;
    std::size_t start = 0, i = 0;
    while (i < s.size()) {
        const std::size_t at = i;
        const char32_t c = NextCodePoint(s, i);
        TTF_Font* font = IsDevanagari(c) || (current == faces.devanagari &&
                                             TTF_GlyphIsProvided32(faces.devanagari, static_cast<Uint32>(c)))
                             ? faces.devanagari
                             : faces.latin;
        if (current && font != current) {
            f(current, s.substr(start, at - start));
            start = at;
        }
        current = font;
    }
    if (current) f(current, s.substr(start));
}

int Measure(const Faces& faces, const std::string& s) {
    int width = 0;
    ForEachFontRun(faces, s, [&](TTF_Font* font, const std::string& part) {
        int w = 0, h = 0;
        TTF_SizeUTF8(font, part.c_str(), &w, &h);
        width += w;
    });
    return width;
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
std::vector<Line> Layout(const Faces& faces, const std::vector<engine::TextRun>& runs, int wrapWidth, int maxLines) {
    std::vector<Line> lines(1);
    bool cut = false;
    auto measure = [&](const std::string& s) { return Measure(faces, s); };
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

TextCache::TextCache(SDL_Renderer* renderer, std::string regularFont, std::string boldFont, std::string devanagariFont,
                     std::string devanagariBoldFont)
    : renderer_(renderer) {
    files_[0] = std::move(regularFont);
    files_[1] = std::move(boldFont);
    files_[2] = std::move(devanagariFont);
    files_[3] = std::move(devanagariBoldFont);
    for (int face = 0; face < kFontFaces; ++face) looked_[face] = !files_[face].empty();
}

TextCache::~TextCache() {
    texts_.clear();
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
}

TTF_Font* TextCache::Font(FontFace which, int pixelSize) {
    const int face = static_cast<int>(which);
    if (failed_[face]) return nullptr;
    auto it = fonts_.find({which, pixelSize});
    if (it != fonts_.end()) return it->second;
    if (!looked_[face]) {
        looked_[face] = true;
        files_[face] = FindFontFile(which);
    }
    TTF_Font* font = files_[face].empty() ? nullptr : TTF_OpenFont(files_[face].c_str(), pixelSize);
    const bool devanagari = which == FontFace::Devanagari || which == FontFace::DevanagariBold;
    if (!font) {
        failed_[face] = true;
        engine::Log(std::string("Font ") + (files_[face].empty() ? FaceName(which) : files_[face]) + " cannot be opened (" +
                    (files_[face].empty() ? "fontconfig found none" : TTF_GetError()) +
                    (devanagari ? "); drawing Devanagari with the Latin font" : "); drawing placeholders for text"));
        return nullptr;
    }
    // Without the script HarfBuzz would shape Devanagari as it shapes Latin: its letters side by
    // side, no conjuncts, and the short i sign after its consonant instead of before it.
    if (devanagari && (TTF_SetFontScriptName(font, "Deva") != 0 || TTF_SetFontDirection(font, TTF_DIRECTION_LTR) != 0) &&
        !unshaped_) {
        unshaped_ = true;
        engine::Log("Devanagari cannot be shaped (SDL2_ttf is built without HarfBuzz); its letters are drawn apart");
    }
    fonts_[{which, pixelSize}] = font;
    return font;
}

std::vector<engine::TextRun> TextCache::RunsOf(const engine::UIText& text, int px, int wrap, int maxLines) const {
    // No glyph is narrower than about a quarter of the font size, so more characters than this
    // could not be drawn in the lines; at four bytes a character (and some mark-up) the text is
    // cut before it is even read into runs.
    const std::size_t mostChars = static_cast<std::size_t>(maxLines) * (static_cast<std::size_t>(wrap) * 4 / px + 1);
    const std::size_t mostBytes = mostChars * 4 + 256;
    return text.text.size() > mostBytes
               ? engine::ParseColorMarkup(engine::Shortened(std::string_view(text.text).substr(0, mostBytes), mostChars),
                                          text.color)
               : text.Runs();
}

namespace {
bool AnyDevanagari(const std::vector<engine::TextRun>& runs) {
    return std::any_of(runs.begin(), runs.end(), [](const engine::TextRun& r) { return HasDevanagari(r.text); });
}
}  // namespace

SDL_Texture* TextCache::Make(const engine::UIText& text, const std::vector<engine::TextRun>& runs, int pixelSize,
                             int wrapWidth, int maxLines) {
    TTF_Font* latin = Font(text.bold ? FontFace::Bold : FontFace::Regular, pixelSize);
    if (!latin) return nullptr;
    const Faces faces = FacesOf(
        latin, AnyDevanagari(runs) ? Font(text.bold ? FontFace::DevanagariBold : FontFace::Devanagari, pixelSize) : nullptr);
    const auto lines = Layout(faces, runs, wrapWidth, maxLines);
    const int lineSkip = faces.lineSkip;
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
            int runX = x;
            ForEachFontRun(faces, piece.text, [&](TTF_Font* font, const std::string& part) {
                SDL_Surface* s = TTF_RenderUTF8_Blended(font, part.c_str(), opaque);
                int advance = 0, ignored = 0;
                TTF_SizeUTF8(font, part.c_str(), &advance, &ignored);
                if (!s) return;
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
                SDL_Rect dst{runX, y + faces.ascent - TTF_FontAscent(font), s->w, s->h};
                SDL_BlitSurface(s, nullptr, block, &dst);
                runX += advance;
                SDL_FreeSurface(s);
            });
            x += piece.width;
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
    const auto runs = RunsOf(text, px, wrap, maxLines);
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

float TextCache::FitScale(const engine::UIText& text, float pixelSize, float boxW, float boxH, std::uint64_t frame) {
    const int px = std::max(1, static_cast<int>(std::lround(pixelSize)));
    const int wide = static_cast<int>(std::lround(boxW)), high = static_cast<int>(std::lround(boxH));
    if (wide < 1 || high < 1) return 1;
    // Enough lines to tell a text that fits from one that does not, and no more laid out.
    const int mostLines = std::max(1, high / std::max(1, px / 2)) + 1;
    const auto runs = RunsOf(text, px, wide, mostLines);
    std::string key = KeyOf(text, runs, mostLines);
    char size[64];
    std::snprintf(size, sizeof size, "|%.3f|%.3f|%.3f", pixelSize, boxW, boxH);
    key += size;
    Fit& fit = fits_[key];
    if (fit.lastUsed != 0) {
        fit.lastUsed = frame;
        return fit.scale;
    }
    fit.lastUsed = std::max<std::uint64_t>(frame, 1);
    const bool devanagari = AnyDevanagari(runs);
    // Whether the text laid out at `size` pixels and drawn at `drawnAt` keeps inside the box, wrapped
    // as Get wraps it: at the box's width in `size`'s share.
    auto fits = [&](int size, float drawnAt) {
        TTF_Font* latin = Font(text.bold ? FontFace::Bold : FontFace::Regular, size);
        if (!latin) return true;  // drawn as a placeholder of the box's size
        const Faces faces =
            FacesOf(latin, devanagari ? Font(text.bold ? FontFace::DevanagariBold : FontFace::Devanagari, size) : nullptr);
        const int wrap = std::max(1, static_cast<int>(std::lround(boxW * size / drawnAt)));
        const auto lines = Layout(faces, runs, wrap, mostLines);
        int widest = 0;
        for (const auto& l : lines) widest = std::max(widest, l.width);
        const float tall = static_cast<float>(faces.lineSkip * static_cast<int>(lines.size())) * drawnAt / size;
        return widest <= wrap && (lines.size() == 1 || tall <= boxH);
    };
    if (fits(px, pixelSize)) return fit.scale = 1;
    // Fitting only gets easier as the size goes down: the largest size that fits, by halves.
    int low = std::max(1, static_cast<int>(std::ceil(px * kSmallestFit))), top = px - 1;
    int best = low;
    while (low <= top) {
        const int mid = (low + top) / 2;
        if (fits(mid, static_cast<float>(mid))) {
            best = mid;
            low = mid + 1;
        } else {
            top = mid - 1;
        }
    }
    return fit.scale = static_cast<float>(best) / pixelSize;
}

void TextCache::ClearTextures() {
    texts_.clear();
    fits_.clear();
}

void TextCache::Evict(std::uint64_t frame) {
    std::erase_if(texts_, [&](auto& kv) { return kv.second.lastUsed + 120 < frame; });
    std::erase_if(fits_, [&](auto& kv) { return kv.second.lastUsed + 120 < frame; });
    for (auto& [key, laid] : texts_) laid.sizes.Evict(frame, 120);
}

}  // namespace ludo::platform
