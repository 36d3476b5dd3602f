/*
 * Turns a draw list into SDL calls. Draw refreshes the output size and letterbox, clears, then
 * walks the items twice: first to hand the image cache the sizes and tints it will need, then to
 * draw in list order. Both walks place items through PlaceOnOutput and round alike, so they ask
 * for the same pictures. The frame counter goes up once per Draw and stamps the textures used,
 * which is why eviction has to come last. Track takes the same path with blit_ off, so the drawing
 * helpers stop just before they copy.
 */
#include "platform/renderer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/image_codec.hpp"
#include "engine/ui.hpp"

namespace ludo::platform {

namespace {
// Clamped before scaling, since a value outside 0 to 1 would not fit a byte; 0.5 gives 127.5,
// which rounds to 128.
Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// Packed with red in the top byte and alpha in the lowest, so opaque red is 0xFF0000FF. Colours
// that round to the same bytes share one tint.
std::uint32_t TintOf(engine::Color c) {
    return (Uint32{Channel(c.r)} << 24) | (Uint32{Channel(c.g)} << 16) | (Uint32{Channel(c.b)} << 8) | Channel(c.a);
}

void SetDrawColor(SDL_Renderer* r, engine::Color c) {
    SDL_SetRenderDrawColor(r, Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a));
}
}  // namespace

// The lengths of the transform's two axes are the size on the canvas, and the letterbox scale
// makes them pixels. With a=0, b=200, c=-50, d=0 and scale 2 the result is 400 by 100 at -90
// degrees, a quarter turn counter-clockwise on screen.
Placement PlaceOnOutput(const engine::Transform2D& t, const Letterbox& lb) {
    Placement p;
    const engine::Vec2 centre = lb.CanvasToPixels(t.Translation());
    p.cx = centre.x;
    p.cy = centre.y;
    p.w = std::hypot(t.a, t.b) * lb.scale;
    p.h = std::hypot(t.c, t.d) * lb.scale;
    // The engine turns counter-clockwise with y up; on screen (y down) that is clockwise negative.
    p.angle = -std::atan2(t.b, t.a) * 180.0 / engine::kPi;
    p.flip = t.a * t.d - t.b * t.c < 0;
    return p;
}

// options_ is declared before images_ and texts_ and so is filled first; they must read options_,
// because the parameter has been moved from by then.
Renderer::Renderer(SDL_Renderer* renderer, RendererOptions options)
    : renderer_(renderer),
      options_(std::move(options)),
      images_(renderer, options_.assetsRoot, options_.pixelCacheFolder),
      texts_(renderer, options_.regularFont, options_.boldFont, options_.devanagariFont, options_.devanagariBoldFont) {
    // If either the surface or the texture cannot be made, white_ stays null and DrawBox draws
    // nothing.
    if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888)) {
        SDL_FillRect(s, nullptr, 0xFFFFFFFF);
        white_ = SDL_CreateTextureFromSurface(renderer_, s);
        SDL_FreeSurface(s);
        if (white_) SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
    }
    // Sizes start at 0 by 0, so this call fits the letterbox to a real output and letterbox() can
    // be used before the first Draw.
    UpdateOutputSize();
}

// The SDL_Renderer is not owned here, but destroying it would free its textures too, so this
// object has to go first.
Renderer::~Renderer() {
    if (white_) SDL_DestroyTexture(white_);
    for (auto& [image, r] : runtime_)
        if (r.texture) SDL_DestroyTexture(r.texture);
}

// Looks the picture up by address and uploads it when there is no texture for it yet. After a
// failure the entry stays without a texture, and the next call tries again. Pixels changed in
// place behind the same pointer are not uploaded again.
SDL_Texture* Renderer::RuntimeTexture(const std::shared_ptr<const engine::Image>& image) {
    Runtime& r = runtime_[image.get()];
    r.frame = frame_;
    // The address alone is not enough: a new picture may sit where a freed one was, and then the
    // old weak pointer no longer locks to it.
    if (r.texture && r.source.lock() == image) return r.texture;
    if (r.texture) SDL_DestroyTexture(r.texture);
    r.texture = nullptr;
    r.source = image;
    const auto bytes = static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4;
    // SDL_UpdateTexture reads width * height * 4 bytes, so a shorter buffer would be read past its
    // end; a 2 by 3 picture needs 24.
    if (image->Empty() || image->rgba.size() < bytes) return nullptr;
    r.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image->width, image->height);
    if (!r.texture) return nullptr;
    SDL_UpdateTexture(r.texture, nullptr, image->rgba.data(), image->width * 4);
    SDL_SetTextureBlendMode(r.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(r.texture, SDL_ScaleModeLinear);
    return r.texture;
}

// Drops what the current frame did not use, so a picture left out for one frame is uploaded again
// when it returns. The map holds raw pointers, hence the destroy before the erase.
void Renderer::EvictRuntimeTextures() {
    for (auto it = runtime_.begin(); it != runtime_.end();) {
        if (it->second.frame != frame_ || it->second.source.expired()) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = runtime_.erase(it);
        } else {
            ++it;
        }
    }
}

void Renderer::UpdateOutputSize() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    // Draw comes through here each frame; without this return the caches would be emptied every
    // time.
    if (w == outputW_ && h == outputH_) return;
    outputW_ = w;
    outputH_ = h;
    letterbox_ = FitLetterbox(w, h);
    // Art is rasterised for the pixel size it is drawn at, so a new window size redoes it.
    images_.ClearTextures();
    texts_.ClearTextures();
}

void Renderer::DrawTexture(SDL_Texture* texture, const engine::Transform2D& t, engine::Color tint) {
    if (!blit_) return;
    const Placement p = PlaceOnOutput(t, letterbox_);
    // Below half a pixel a side would round to 0.
    if (p.w < 0.5f || p.h < 0.5f) return;
    // Modulation stays set on a texture, and several items may share one, so it is set anew before
    // each copy.
    SDL_SetTextureColorMod(texture, Channel(tint.r), Channel(tint.g), Channel(tint.b));
    SDL_SetTextureAlphaMod(texture, Channel(tint.a));
    const SDL_FRect dst{p.cx - p.w / 2, p.cy - p.h / 2, p.w, p.h};
    // Whole-pixel placement when upright: the software renderer then copies 1:1 instead of resampling.
    const bool upright = std::fabs(p.angle) < 0.01 && !p.flip;
    if (upright) {
        const SDL_Rect whole{static_cast<int>(std::lround(dst.x)), static_cast<int>(std::lround(dst.y)),
                             static_cast<int>(std::lround(p.w)), static_cast<int>(std::lround(p.h))};
        SDL_RenderCopy(renderer_, texture, nullptr, &whole);
    } else {
        SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, p.angle, nullptr,
                          p.flip ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    }
}

void Renderer::DrawBox(const engine::Transform2D& t, engine::Color color) {
    if (white_) DrawTexture(white_, t, color);
}

// Works out the font size in output pixels. A rectangle 200 wide at letterbox scale 2 but drawn
// 440 wide has an object scale of 1.1; font size 20 then asks for 40 at rest and 44 as drawn. If
// FitScale answers 0.5, the text is drawn at 22. The item's text must not be null, which Draw
// checks.
void Renderer::DrawText(const engine::DrawItem& item) {
    const engine::UIText& text = *item.text;
    const auto* rect = text.gameObject().GetComponent<engine::UIRect>();
    const Placement p = PlaceOnOutput(item.transform, letterbox_);
    // The object's own scale (a tweened button, say) scales the text with its rectangle.
    const float objectScale = rect && rect->size.x > 0 ? p.w / (rect->size.x * letterbox_.scale) : 1;
    const float designSize = text.fontSize * letterbox_.scale;
    if (designSize * objectScale < 1 || p.w < 1) return;
    // A text longer than its rectangle (a translation, a long name) shrinks until it fits, judged at
    // the object's rest size so that a pulsing button does not refit every frame.
    const float shrink = rect ? texts_.FitScale(text, designSize, p.w / objectScale, p.h / objectScale, frame_) : 1;
    const float pixelSize = shrink == 1 ? designSize * objectScale : designSize * shrink * objectScale;
    if (pixelSize < 1) return;
    // The lines its rectangle holds, with room to spare for texts that overflow it a little.
    const int fit = static_cast<int>(std::floor(p.h / (pixelSize * 1.17f)));
    // A box 100 high at 20 pixels holds 4 lines (100 / 23.4), which allows 10; a box too low for a
    // single line still allows 4.
    const int maxLines = 2 * std::max(fit, 1) + 2;
    const TextTexture tt = texts_.Get(text, pixelSize, p.w, maxLines, frame_);
    // Without a texture the placeholder picture fills the text's rectangle, or a magenta box if
    // that is missing too. Such a text is not listed in drawn_.
    if (!tt.texture) {
        if (SDL_Texture* ph =
                images_.Get(kPlaceholderImage, {static_cast<int>(p.w), static_cast<int>(p.h)}, kUntinted, frame_).texture)
            DrawTexture(ph, item.transform, {1, 1, 1, 1});
        else
            DrawBox(item.transform, {1, 0, 1, 1});
        return;
    }
    // The cache may answer with a texture of another size, which is then stretched: one made at 40
    // and wanted at 44 gives 1.1, so a block 300 wide is drawn 330 wide.
    const float k = pixelSize / tt.pixelSize;  // 1 unless the size is in motion
    const float w = static_cast<float>(tt.w) * k, h = static_cast<float>(tt.h) * k;
    // Comes before the blit_ test so that tracked frames list their texts too. The entry points at
    // the text without owning it.
    if (keepDrawn_) drawn_.push_back({&text, p.w, p.h, w, h, pixelSize, designSize * objectScale});
    // Lines are aligned inside the rectangle and the block is centred vertically.
    float x = p.cx - w / 2;
    if (text.align == engine::UIText::Align::Left) x = p.cx - p.w / 2;
    if (text.align == engine::UIText::Align::Right) x = p.cx + p.w / 2 - w;
    const float y = p.cy - h / 2;
    if (!blit_) return;
    // The runs' colours are already in the pixels, so the modulation has to be neutral.
    SDL_SetTextureColorMod(tt.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(tt.texture, 255);
    if (std::fabs(p.angle) < 0.01 && k == 1) {
        const SDL_Rect whole{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), tt.w, tt.h};
        SDL_RenderCopy(renderer_, tt.texture, nullptr, &whole);
    } else {
        const SDL_FRect dst{x, y, w, h};
        // SDL counts this point from dst's corner, and it may lie outside the block: a
        // left-aligned block 60 wide in a box 200 wide turns about x = 100.
        const SDL_FPoint centre{p.cx - x, p.cy - y};  // turn about the rectangle's centre
        SDL_RenderCopyExF(renderer_, tt.texture, nullptr, &dst, p.angle, &centre, SDL_FLIP_NONE);
    }
}

void Renderer::ClearOutside(const SDL_Rect& c) {
    // Only the bars: every pixel is written once a frame (the software renderer is bound by memory).
    SetDrawColor(renderer_, options_.bars);
    // The top and bottom bars span the full width and the side bars just the content's height, so
    // they do not overlap. For a 1000 by 600 output with content 800 wide at x = 100, the first
    // two are empty and the others are 100 wide each.
    const SDL_Rect bars[] = {{0, 0, outputW_, c.y},
                             {0, c.y + c.h, outputW_, outputH_ - c.y - c.h},
                             {0, c.y, c.x, c.h},
                             {c.x + c.w, c.y, outputW_ - c.x - c.w, c.h}};
    for (const auto& r : bars)
        if (r.w > 0 && r.h > 0) SDL_RenderFillRect(renderer_, &r);
}

SDL_Rect Renderer::ClipOf(const engine::DrawItem& item, const SDL_Rect& content) const {
    // The canvas's y grows upwards; the output's downwards.
    const engine::Vec2 a = letterbox_.CanvasToPixels({item.clipMin.x, item.clipMax.y});
    const engine::Vec2 b = letterbox_.CanvasToPixels({item.clipMax.x, item.clipMin.y});
    const SDL_Rect window{static_cast<int>(std::lround(a.x)), static_cast<int>(std::lround(a.y)),
                          static_cast<int>(std::lround(b.x - a.x)), static_cast<int>(std::lround(b.y - a.y))};
    SDL_Rect both{};
    // Draw skips an item whose clip has no width or height, so a miss is returned as a plain empty
    // rectangle.
    if (!SDL_IntersectRect(&window, &content, &both)) return SDL_Rect{0, 0, 0, 0};
    return both;
}

void Renderer::Track(const std::vector<engine::DrawItem>& items) {
    blit_ = false;
    Draw(items);
    blit_ = true;
}

void Renderer::Draw(const std::vector<engine::DrawItem>& items) {
    ++frame_;
    UpdateOutputSize();
    // Fills replace what is there instead of blending with the last frame, even for a translucent
    // colour.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    const SDL_Rect content{static_cast<int>(letterbox_.x), static_cast<int>(letterbox_.y),
                           static_cast<int>(std::lround(letterbox_.width)),
                           static_cast<int>(std::lround(letterbox_.height))};
    if (blit_) {
        ClearOutside(content);
        SetDrawColor(renderer_, options_.background);
        SDL_RenderFillRect(renderer_, &content);
    }
    // Nothing of the canvas spills onto the bars.
    SDL_RenderSetClipRect(renderer_, &content);
    requests_.clear();
    drawn_.clear();
    for (const auto& item : items) {
        // Texts and pictures made at run time do not come from the image cache.
        if (item.kind == engine::DrawItem::Kind::Text || item.texture) continue;
        const Placement p = PlaceOnOutput(item.transform, letterbox_);
        // Size and tint must be computed just as in the loop below, or Prepare would ready other
        // entries than Get asks for.
        requests_.push_back({item.image, {static_cast<int>(std::lround(p.w)), static_cast<int>(std::lround(p.h))},
                             TintOf(item.color)});
    }
    images_.Prepare(requests_, frame_);
    // Items of a scrolling list draw only inside its window; the clip changes only between lists.
    SDL_Rect clip = content;
    for (const auto& item : items) {
        const SDL_Rect wanted = item.clipped ? ClipOf(item, content) : content;
        if (wanted.w <= 0 || wanted.h <= 0) continue;
        if (!SDL_RectEquals(&wanted, &clip)) {
            SDL_RenderSetClipRect(renderer_, &wanted);
            clip = wanted;
        }
        if (item.kind == engine::DrawItem::Kind::Text) {
            if (item.text) DrawText(item);
            continue;
        }
        const Placement p = PlaceOnOutput(item.transform, letterbox_);
        const PixelSize size{static_cast<int>(std::lround(p.w)), static_cast<int>(std::lround(p.h))};
        if (size.w < 1 || size.h < 1) continue;
        const std::uint32_t tint = TintOf(item.color);
        if (tint == 0) continue;  // fully transparent
        if (item.texture) {
            if (SDL_Texture* t = RuntimeTexture(item.texture)) DrawTexture(t, item.transform, item.color);
            continue;
        }
        // A picture tinted when rasterised is drawn with white, since tinting it again would
        // darken it: 0.5 twice gives 0.25.
        if (const auto found = images_.Get(item.image, size, tint, frame_); found.texture)
            DrawTexture(found.texture, item.transform, found.tinted ? engine::Color{1, 1, 1, 1} : item.color);
        else
            DrawBox(item.transform, engine::Color{1, 0, 1, 1} * engine::Color{1, 1, 1, item.color.a});
    }
    // Left in place, the clip would keep the next frame's ClearOutside from painting the bars.
    SDL_RenderSetClipRect(renderer_, nullptr);
    images_.Evict(frame_);
    texts_.Evict(frame_);
    if (!runtime_.empty()) EvictRuntimeTextures();
}

}  // namespace ludo::platform
