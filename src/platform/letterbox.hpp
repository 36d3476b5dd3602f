#pragma once
// Where the reference canvas sits in the window: scaled to fit, centred, with bars on the two sides
// that do not fit. A portrait window shows the 480 x 854 canvas, a landscape one a canvas as wide as
// the window (engine/view.hpp). Pure arithmetic, so it is shared by drawing, input and tests.
#include <optional>

#include "engine/math.hpp"

namespace ludo::platform {

struct Letterbox {
    float x = 0, y = 0;  // top-left of the content, output pixels
    float scale = 1;     // output pixels per reference pixel
    float width = 0, height = 0;  // size of the content, output pixels
    float canvasWidth = 480;      // reference pixels; 480 in portrait

    // Reference pixels (top-left origin, y down) to output pixels, and back.
    engine::Vec2 ReferenceToPixels(engine::Vec2 reference) const;
    engine::Vec2 PixelsToReference(engine::Vec2 pixels) const;
    // Canvas points (centre origin, y up) to output pixels.
    engine::Vec2 CanvasToPixels(engine::Vec2 canvas) const;
};

// The letterbox for a renderer output of `pixelWidth` x `pixelHeight`; the content's corner is on a
// whole pixel so that art drawn at its own size stays sharp.
Letterbox FitLetterbox(int pixelWidth, int pixelHeight);

// A point in window coordinates (points, as mouse events give them) to reference pixels, through the
// window's pixel density and the letterbox; nothing for a point on a bar.
std::optional<engine::Vec2> WindowToReference(engine::Vec2 windowPoint, int windowWidth, int windowHeight,
                                              int pixelWidth, int pixelHeight);

}  // namespace ludo::platform
