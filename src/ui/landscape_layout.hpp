#pragma once
// The game in a window wider than tall: the board fills the canvas's height, each corner's die
// stands beside the board at its yard's height (its "You"/"Bot" label and rank beside it, placed by
// the turn indicator), the game's corner controls keep to the canvas's corners, and what covers the
// whole canvas stays as wide as it. The menu and the panels keep to the middle column, centred. A
// portrait canvas shows everything exactly as the scene built it: what was moved goes back.
// It runs first among the screens each frame step, so the frame drawn after a resize is laid out for
// the new size; it moves no piece, so a walk goes on where it is.
#include <array>
#include <vector>

#include "engine/math.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"
#include "engine/view.hpp"

namespace ludo {

class LandscapeLayout : public engine::Component {
public:
    // A canvas object held at `fromSide` reference pixels from the left or right edge of a landscape
    // canvas (its x measured to its centre), at height `y`.
    struct Pin {
        engine::SceneObject* object = nullptr;
        bool right = false;
        float fromSide = 0;
        float y = 0;
    };

    engine::SceneObject* gameplayBoard = nullptr;  // the board with its pieces and dice: scaled to the height
    engine::SceneObject* background = nullptr;     // the world's picture behind everything: widened
    std::array<engine::SceneObject*, 4> dice{};    // by corner - 1, on the board
    std::vector<Pin> pins;
    std::vector<engine::UIRect*> fullCanvas;  // rectangles covering the canvas, 480 x 854 as built

    static constexpr float kMargin = 24;       // reference pixels above and below the board
    static constexpr float kSideRoom = 220;    // reference pixels kept beside the board each side
    static constexpr float kDieGap = 36;       // reference pixels between the board's edge and a die

    bool Landscape() const { return width_ != engine::kReferenceWidth; }
    // The board's scale on a landscape canvas `width` reference pixels wide: as tall as the canvas
    // less the margins, or smaller where the canvas is too narrow to keep the room beside it.
    static float BoardScaleFor(float width);

    void Update() override;
    // Lays everything out for a canvas `width` reference pixels wide (480: as built).
    void Arrange(float width);

private:
    struct Kept {
        engine::SceneObject* object;
        engine::Vec3 position, scale;
        bool withScale;
    };
    void Keep(engine::SceneObject* object, bool scale);
    std::vector<Kept> kept_;  // as built, taken before the first landscape arrangement
    engine::Vec3 backgroundScale_{1, 1, 1};
    std::vector<float> keptWidths_;  // the full-canvas rectangles' widths as built
    float width_ = engine::kReferenceWidth;
};

}  // namespace ludo
