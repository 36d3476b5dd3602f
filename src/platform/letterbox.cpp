#include "platform/letterbox.hpp"

#include <algorithm>
#include <cmath>

#include "engine/view.hpp"

namespace ludo::platform {

using engine::kReferenceHeight;
using engine::kReferenceWidth;
using engine::Vec2;

Vec2 Letterbox::ReferenceToPixels(Vec2 r) const { return {x + r.x * scale, y + r.y * scale}; }

Vec2 Letterbox::PixelsToReference(Vec2 p) const { return {(p.x - x) / scale, (p.y - y) / scale}; }

Vec2 Letterbox::CanvasToPixels(Vec2 c) const {
    return ReferenceToPixels({c.x + kReferenceWidth / 2, kReferenceHeight / 2 - c.y});
}

Letterbox FitLetterbox(int pixelWidth, int pixelHeight) {
    Letterbox lb;
    const float w = static_cast<float>(std::max(pixelWidth, 1)), h = static_cast<float>(std::max(pixelHeight, 1));
    lb.scale = std::min(w / kReferenceWidth, h / kReferenceHeight);
    lb.width = kReferenceWidth * lb.scale;
    lb.height = kReferenceHeight * lb.scale;
    lb.x = std::floor((w - lb.width) / 2);
    lb.y = std::floor((h - lb.height) / 2);
    return lb;
}

std::optional<Vec2> WindowToReference(Vec2 windowPoint, int windowWidth, int windowHeight, int pixelWidth,
                                      int pixelHeight) {
    if (windowWidth <= 0 || windowHeight <= 0) return std::nullopt;
    // On a high-density screen the window has fewer points than the renderer has pixels.
    const Vec2 pixels{windowPoint.x * static_cast<float>(pixelWidth) / static_cast<float>(windowWidth),
                      windowPoint.y * static_cast<float>(pixelHeight) / static_cast<float>(windowHeight)};
    const Letterbox lb = FitLetterbox(pixelWidth, pixelHeight);
    const Vec2 r = lb.PixelsToReference(pixels);
    if (r.x < 0 || r.y < 0 || r.x > kReferenceWidth || r.y > kReferenceHeight) return std::nullopt;
    return r;
}

}  // namespace ludo::platform
