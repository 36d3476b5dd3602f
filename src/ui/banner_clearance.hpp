#pragma once
// Keeps a full-screen panel clear of a banner at the bottom of the screen: while the banner shows,
// the panel is shrunk about the screen's top edge until its bottom sits `margin` above the banner,
// so every control and caption on it stays in sight and in reach; without a banner it is drawn as
// built. Checked every frame step, since a banner comes and goes whenever its network answers.
#include <functional>

#include "engine/scene.hpp"
#include "engine/ui.hpp"

namespace ludo {

class BannerClearance : public engine::Component {
public:
    engine::SceneObject* panel = nullptr;  // a 480 x 854 panel centred on its canvas
    // The banner on screen, or nullptr while none shows.
    std::function<const engine::UIRect*()> shownBanner;
    float margin = 4;  // reference pixels between the panel's bottom and the banner's top

    // The panel's scale for a banner whose top edge is at this canvas height; 1 when none shows.
    static float ScaleFor(float bannerTop, float margin);
    void Update() override;

private:
    float scale_ = 1;
};

}  // namespace ludo
