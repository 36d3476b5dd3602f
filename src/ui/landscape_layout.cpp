#include "ui/landscape_layout.hpp"

#include <algorithm>

#include "game/prefabs.hpp"

namespace ludo {

namespace {
// The yards' height on the board (board units): the dice beside the board stand level with them.
constexpr float kYardY = 1.62f;
}  // namespace

float LandscapeLayout::BoardScaleFor(float width) {
    const float board = kBoardSize * engine::kPixelsPerUnit;  // reference pixels at scale 1
    return std::min((engine::kReferenceHeight - 2 * kMargin) / board, (width - 2 * kSideRoom) / board);
}

void LandscapeLayout::Update() {
    const float width = scene().CanvasWidth();
    if (width != width_) Arrange(width);
}

void LandscapeLayout::Keep(engine::SceneObject* object, bool scale) {
    if (object) kept_.push_back({object, object->localPosition, object->localScale, scale});
}

void LandscapeLayout::Arrange(float width) {
    if (kept_.empty() && width != engine::kReferenceWidth) {
        // What the scene built is what a portrait canvas shows again.
        Keep(gameplayBoard, true);
        Keep(background, true);
        if (background) backgroundScale_ = background->localScale;
        // Only their places: a die's roll and a button's press play on their own scales.
        for (engine::SceneObject* die : dice) Keep(die, false);
        for (const Pin& pin : pins) Keep(pin.object, false);
        for (const engine::UIRect* rect : fullCanvas) keptWidths_.push_back(rect->size.x);
    }
    width_ = width;
    if (width == engine::kReferenceWidth) {
        for (const Kept& k : kept_) {
            k.object->localPosition = k.position;
            if (k.withScale) k.object->localScale = k.scale;
        }
        for (size_t i = 0; i < keptWidths_.size(); ++i) fullCanvas[i]->size.x = keptWidths_[i];
        return;
    }

    const float k = BoardScaleFor(width);
    if (gameplayBoard) {
        gameplayBoard->localPosition = {0, 0, gameplayBoard->localPosition.z};
        gameplayBoard->localScale = {k, k, gameplayBoard->localScale.z};
    }
    // Corners 1 and 2 sit on the left, 3 and 4 on the right; 1 and 4 at the bottom.
    const float dieX = kBoardSize / 2 + kDieGap / (engine::kPixelsPerUnit * k) + kDiceSize / 2;
    for (int c = 0; c < 4; ++c) {
        if (!dice[c]) continue;
        const float x = c < 2 ? -dieX : dieX, y = c == 0 || c == 3 ? -kYardY : kYardY;
        dice[c]->localPosition = {x, y, dice[c]->localPosition.z};
    }
    if (background) {
        // Widened with the canvas, so that its frame stays beyond the edges as in portrait.
        const engine::Vec3 s = backgroundScale_;
        background->localScale = {s.x * width / engine::kReferenceWidth, s.y, s.z};
    }
    for (const Pin& pin : pins) {
        if (!pin.object) continue;
        const float x = pin.right ? width / 2 - pin.fromSide : -width / 2 + pin.fromSide;
        pin.object->localPosition = {x, pin.y, pin.object->localPosition.z};
    }
    for (engine::UIRect* rect : fullCanvas) rect->size.x = width;
}

}  // namespace ludo
