#pragma once
// Tap areas: circle and polygon shapes in the object's local space. A tap that no UI control takes
// goes to the topmost enabled tap area under it (the one whose pictures draw on top).
#include <functional>
#include <vector>

#include "engine/math.hpp"
#include "engine/scene.hpp"

namespace engine {

class TapArea : public Component {
public:
    bool enabled = true;
    std::function<void()> onTap;
    // `world` is a point in world units.
    virtual bool Contains(Vec2 world) const = 0;
    // A point inside the area, in world units (where a script taps it).
    virtual Vec2 CentreWorld() const = 0;
};

class CircleTapArea : public TapArea {
public:
    Vec2 offset{0, 0};  // local units
    float radius = 0.5f;  // local units
    bool Contains(Vec2 world) const override;
    Vec2 CentreWorld() const override;
};

class PolygonTapArea : public TapArea {
public:
    std::vector<Vec2> points;  // local units, in order around the shape
    bool Contains(Vec2 world) const override;
    Vec2 CentreWorld() const override;
};

}  // namespace engine
