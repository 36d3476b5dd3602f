#pragma once
// What a frame draws, in order, independent of any graphics library. The platform renders it.
#include <memory>
#include <string>
#include <vector>

#include "engine/math.hpp"

namespace engine {

class Scene;
class UIText;
struct Image;

struct DrawItem {
    enum class Kind { Sprite, Image, Text };
    Kind kind = Kind::Sprite;
    std::string image;  // asset path of the picture (sprites and images)
    // Maps the unit square [-0.5, 0.5]² onto the canvas (reference pixels, centre origin, y up).
    Transform2D transform;
    Color color{1, 1, 1, 1};
    const UIText* text = nullptr;  // for Kind::Text; the transform maps the text's rectangle
    std::shared_ptr<const Image> texture = nullptr;  // for Kind::Image: drawn instead of `image` when set
    // Where the item may draw: the window of the scrolling list it lies in, as a box on the canvas
    // (reference pixels, centre origin, y up); everywhere when `clipped` is false.
    bool clipped = false;
    Vec2 clipMin{};
    Vec2 clipMax{};
};

// World sprites by sorting layer, order in layer and tree order; then each active canvas by its
// sorting order, its images and texts in tree order.
void BuildDrawList(const Scene& scene, std::vector<DrawItem>& out);

}  // namespace engine
