#pragma once
// Sprites and sprite renderers.
#include "engine/math.hpp"
#include "engine/name.hpp"
#include "engine/scene.hpp"

namespace engine {

// A picture: an image asset (an SVG or PNG path under assets/, e.g. "art/dice_1.svg") drawn at a
// size, in world units for sprite renderers and reference pixels for UI images.
struct Sprite {
    Name image;
    Vec2 size{1, 1};
    bool Empty() const { return image.empty(); }
    friend bool operator==(const Sprite&, const Sprite&) = default;
};

// Draws a sprite centred on its object, tinted, on a named sorting layer. Draw order: the scene's
// list of sorting layers, then orderInLayer, then tree order.
class SpriteRenderer : public Component {
public:
    Sprite sprite;
    Color color{1, 1, 1, 1};
    Name sortingLayer = "Default";
    int orderInLayer = 0;
};

}  // namespace engine
