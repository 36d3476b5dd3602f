#pragma once
// A bench for trying the icon animation of a waiting die by keyboard: P pulses the icon with the
// chosen ease, S stops it and puts it back at rest, T turns it.
#include "engine/ease.hpp"
#include "engine/scene.hpp"

namespace ludo {

class TweenPatterns : public engine::Component {
public:
    engine::SceneObject* zorvikIconGO = nullptr;  // the icon the keys animate
    engine::Ease tweenType = engine::Ease::Linear;

    void Update() override;
};

}  // namespace ludo
