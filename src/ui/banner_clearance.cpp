#include "ui/banner_clearance.hpp"

#include <algorithm>

#include "engine/view.hpp"

namespace ludo {

float BannerClearance::ScaleFor(float bannerTop, float margin) {
    const float top = engine::kReferenceHeight / 2;
    return std::clamp((top - bannerTop - margin) / engine::kReferenceHeight, 0.5f, 1.0f);
}

void BannerClearance::Update() {
    if (!panel || !panel->ActiveInHierarchy()) return;
    const engine::UIRect* banner = shownBanner ? shownBanner() : nullptr;
    float scale = 1;
    if (banner) scale = ScaleFor(banner->CentreCanvas().y + banner->size.y / 2, margin);
    if (scale == scale_ && panel->localScale.x == scale) return;
    scale_ = scale;
    // Shrunk about the top edge, so the logo keeps its place and the bottom row rises.
    panel->localScale = {scale, scale, 1};
    panel->localPosition.y = engine::kReferenceHeight / 2 * (1 - scale);
}

}  // namespace ludo
