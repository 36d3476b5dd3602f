#pragma once
// The view of the game: a reference canvas 854 pixels tall, letterboxed into the window, and an
// orthographic camera on the world centred at (0, 0) showing 10 units of height. A window taller
// than wide shows the portrait canvas, 480 wide; a window wider than tall a landscape canvas as wide
// as the window (up to kMaxCanvasAspect), so that the game can lay itself out beside the board.
// Reference pixels keep their origin at the top left of the portrait canvas's middle column: a
// landscape canvas reaches to the left of x = 0 and beyond x = 480.

namespace engine {
inline constexpr float kReferenceWidth = 480;
inline constexpr float kReferenceHeight = 854;
inline constexpr float kPixelsPerUnit = kReferenceHeight / 10.0f;  // reference pixels per world unit
inline constexpr float kMaxCanvasAspect = 2.4f;                    // the widest landscape canvas, width : height

// The canvas width, reference pixels, for a window (or its content) of `width` x `height` pixels.
constexpr float CanvasWidthFor(float width, float height) {
    if (height <= 0 || width <= height) return kReferenceWidth;
    const float wide = kReferenceHeight * width / height;
    return wide < kReferenceHeight * kMaxCanvasAspect ? wide : kReferenceHeight * kMaxCanvasAspect;
}
}  // namespace engine
