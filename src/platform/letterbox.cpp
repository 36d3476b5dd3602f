#include "platform/letterbox.hpp"

#include <algorithm>
#include <cmath>

#include "engine/view.hpp"

namespace ludo::platform {

using engine::kReferenceHeight;
using engine::kReferenceWidth;
using engine::Vec2;

// Reference x = 0 is the left edge of the portrait canvas's column, in the middle of a wider canvas.
Vec2 Letterbox::ReferenceToPixels(Vec2 r) const {
    return {x + (r.x + (canvasWidth - kReferenceWidth) / 2) * scale, y + r.y * scale};
}

Vec2 Letterbox::PixelsToReference(Vec2 p) const {
    return {(p.x - x) / scale - (canvasWidth - kReferenceWidth) / 2, (p.y - y) / scale};
}

Vec2 Letterbox::CanvasToPixels(Vec2 c) const {
    return ReferenceToPixels({c.x + kReferenceWidth / 2, kReferenceHeight / 2 - c.y});
}

Letterbox FitLetterbox(int pixelWidth, int pixelHeight) {
    Letterbox lb;
    const float w = static_cast<float>(std::max(pixelWidth, 1)), h = static_cast<float>(std::max(pixelHeight, 1));
    lb.canvasWidth = engine::CanvasWidthFor(w, h);
    lb.scale = std::min(w / lb.canvasWidth, h / kReferenceHeight);
    lb.width = lb.canvasWidth * lb.scale;
    lb.height = kReferenceHeight * lb.scale;
    lb.x = std::floor((w - lb.width) / 2);
    lb.y = std::floor((h - lb.height) / 2);
    // A landscape canvas fills the window's width to within a rounding, which leaves no bar.
    if (lb.canvasWidth != kReferenceWidth) {
        lb.x = std::max(lb.x, 0.0f);
        lb.y = std::max(lb.y, 0.0f);
    }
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
    const float side = (lb.canvasWidth - kReferenceWidth) / 2;  // canvas beyond the portrait column, each side
    if (r.x < -side || r.y < 0 || r.x > kReferenceWidth + side || r.y > kReferenceHeight) return std::nullopt;
    return r;
}

}  // namespace ludo::platform
