#pragma once
// A look at an SVG picture's numbers before the rasteriser sees them: a damaged install must not
// crash the game inside the system's SVG code, which trusts every number it reads.
#include <optional>
#include <string>
#include <string_view>

namespace ludo::platform {

// Coordinates, lengths and factors of our art stay far inside this (board units of a few hundred).
inline constexpr double kLargestSvgNumber = 1e5;
// A view box this small would scale every coordinate beyond any picture.
inline constexpr double kSmallestSvgViewBox = 1e-3;

// The first number of the picture out of any sane range, as written (e.g. "cx=\"1e308\""), or
// nothing when every number is sane. Numbers are those of attribute values and style sheets;
// colours (#1e3a5f), references (url(#a1)), names and links are no numbers.
std::optional<std::string> InsaneSvgNumber(std::string_view svg);

}  // namespace ludo::platform
