#pragma once
// The advertising manager: interstitials at the start of a game and on the way back to the menu.
#include "engine/scene.hpp"

namespace ludo {

class IAdClient;

class AdManager : public engine::Component {
public:
    // The single instance: the last component created wins.
    static AdManager* instance;
    IAdClient* client = nullptr;

    void Awake() override;
    void OnDestroy() override;
    void ShowInterstitial();
};

}  // namespace ludo
