#pragma once
// The fixed view of the game: a portrait reference canvas of 480 x 854 pixels, letterboxed into the
// window, and an orthographic camera on the world centred at (0, 0) showing 10 units of height.

namespace engine {
inline constexpr float kReferenceWidth = 480;
inline constexpr float kReferenceHeight = 854;
inline constexpr float kPixelsPerUnit = kReferenceHeight / 10.0f;  // reference pixels per world unit
}  // namespace engine
