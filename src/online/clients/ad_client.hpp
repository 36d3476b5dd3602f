#pragma once
// The advertising client the advertising manager shows interstitials through.
#include <string>
#include <vector>

namespace ludo {

class IAdClient {
public:
    virtual ~IAdClient() = default;
    // Shows the loaded interstitial, if one is ready; false when none is.
    virtual bool ShowInterstitial() = 0;
};

class RecordingAds : public IAdClient {
public:
    bool ShowInterstitial() override {
        ++interstitialsShown;
        return true;
    }
    int interstitialsShown = 0;
};

}  // namespace ludo
