#pragma once
// Draws a frame's draw list with an SDL_Renderer: the reference canvas letterboxed into the output,
// sprites and UI images as textures (position, rotation, scale, tint), texts through SDL2_ttf.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/draw.hpp"
#include "platform/images.hpp"
#include "platform/letterbox.hpp"
#include "platform/text.hpp"

namespace ludo::platform {

struct RendererOptions {
    std::filesystem::path assetsRoot;  // the folder art paths are relative to
    std::string regularFont;           // font files; empty: found through fontconfig
    std::string boldFont;
    std::filesystem::path pixelCacheFolder;  // rasterised art kept between runs; empty: not kept
    engine::Color background = engine::Color::FromHex(0x2B3A4AFF);  // behind the canvas
    engine::Color bars{0, 0, 0, 1};                                 // the letterbox bars
    std::string devanagariFont = {};  // font files for Devanagari; empty: found through fontconfig
    std::string devanagariBoldFont = {};
};

// A text as the last frame drew it: its rectangle and the block of its lines, in output pixels.
struct DrawnText {
    const engine::UIText* text = nullptr;
    float boxW = 0, boxH = 0;
    float w = 0, h = 0;
    float pixelSize = 0;    // the size drawn at, after shrinking to fit
    float designSize = 0;   // the size the text asks for
};

class Renderer {
public:
    Renderer(SDL_Renderer* renderer, RendererOptions options);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the output and draws the items; the caller presents. Picks up a changed output size.
    void Draw(const std::vector<engine::DrawItem>& items);
    // Everything a drawn frame does but the drawing: the art and text it would draw are made and
    // kept (or let go) as for a drawn frame, so that a frame drawn later looks as it would have had
    // every frame been drawn. For frames nobody sees (a headless script's between screenshots).
    void Track(const std::vector<engine::DrawItem>& items);
    // The colour behind the canvas and of the letterbox bars, from the next Draw on.
    void SetBackground(engine::Color color) { options_.background = options_.bars = color; }
    const Letterbox& letterbox() const { return letterbox_; }
    int OutputWidth() const { return outputW_; }
    int OutputHeight() const { return outputH_; }
    ImageCache& images() { return images_; }
    // While kept, every text a frame draws (or tracks) is listed for that frame, for checking layouts.
    void KeepDrawnTexts(bool keep) { keepDrawn_ = keep; }
    const std::vector<DrawnText>& DrawnTexts() const { return drawn_; }
    SDL_Renderer* sdl() const { return renderer_; }

private:
    void UpdateOutputSize();
    void DrawTexture(SDL_Texture* texture, const engine::Transform2D& canvasTransform, engine::Color tint);
    void ClearOutside(const SDL_Rect& content);
    // An item's clip box in output pixels, within the canvas's own; empty when they do not meet.
    SDL_Rect ClipOf(const engine::DrawItem& item, const SDL_Rect& content) const;
    void DrawBox(const engine::Transform2D& canvasTransform, engine::Color color);
    void DrawText(const engine::DrawItem& item);
    // The texture of a picture made while the game runs, made once and kept while it is drawn.
    SDL_Texture* RuntimeTexture(const std::shared_ptr<const engine::Image>& image);
    void EvictRuntimeTextures();

    SDL_Renderer* renderer_;
    RendererOptions options_;
    ImageCache images_;
    TextCache texts_;
    SDL_Texture* white_ = nullptr;  // 1 x 1, for plain boxes
    Letterbox letterbox_;
    int outputW_ = 0, outputH_ = 0;
    std::uint64_t frame_ = 0;
    bool blit_ = true;  // false while a frame is only tracked
    std::vector<ImageCache::Request> requests_;
    bool keepDrawn_ = false;
    std::vector<DrawnText> drawn_;
    struct Runtime {
        std::weak_ptr<const engine::Image> source;  // a freed picture's texture goes, even if its address is reused
        SDL_Texture* texture = nullptr;
        std::uint64_t frame = 0;  // last drawn
    };
    std::unordered_map<const engine::Image*, Runtime> runtime_;
};

// A sprite's placement in output pixels, as SDL_RenderCopyEx takes it: the centre, the size, and the
// angle in degrees clockwise (y down); a mirrored transform is drawn flipped horizontally.
struct Placement {
    float cx = 0, cy = 0;
    float w = 0, h = 0;
    double angle = 0;
    bool flip = false;
};
Placement PlaceOnOutput(const engine::Transform2D& canvasTransform, const Letterbox& letterbox);

}  // namespace ludo::platform
