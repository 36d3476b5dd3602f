#include "tools/tween_patterns.hpp"

namespace ludo {

void TweenPatterns::Update() {
    if (!zorvikIconGO) return;
    auto& tweens = scene().tweens();
    // Each key counts in the frame it goes down; several may act in one frame, in this order.
    if (scene().KeyPressed("p")) tweens.Scale(*zorvikIconGO, {0.5f, 0.5f, 0}, 1).SetEase(tweenType).SetLoop();
    if (scene().KeyPressed("s")) {
        tweens.Cancel(*zorvikIconGO);
        zorvikIconGO->localScale = {0.6f, 0.6f, 0};
    }
    if (scene().KeyPressed("t")) tweens.RotateBy(*zorvikIconGO, 20, 1).SetLoop();
}

}  // namespace ludo
