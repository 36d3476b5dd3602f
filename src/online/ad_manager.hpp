#pragma once
// The advertising manager: a banner at the bottom for as long as the app runs, and an interstitial
// when a game starts and on the way back to the menu, once the remote settings switch them on.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene.hpp"
#include "online/clients/ad_client.hpp"

namespace ludo {

class AdManager : public engine::Component {
public:
    // The single instance: the last component created wins.
    static AdManager* instance;

    std::unique_ptr<IBannerView> bannerView;        // the current banner
    std::unique_ptr<IInterstitialAd> interstitial;  // the current interstitial
    bool isAdInitialize = false;                    // InitializeAdMob has run
    bool isDebugBuild = false;                      // read when the scene starts
    std::string APP_ID;
    std::string BANNER_ID;
    std::string INTERSTITIAL_ID;

    IAdNetworkClient* adClient = nullptr;  // filled by the scene builder; none: no advertisement loads

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // A scene freed whole runs no OnDestroy hook, so the class-wide reference is cleared here too.
    ~AdManager() override { if (instance == this) instance = nullptr; }

    void InitializeAdMob(const std::string& appid, const std::string& bannerid, const std::string& interstitialid);
    // Shows a loaded interstitial, else asks for a fresh one; never waits for it.
    void ShowInterstitial();

    void HandleAdLoaded();
    void HandleAdFailedToLoad(const std::string& message);
    void HandleAdOpened();
    void HandleAdClosed();
    void HandleAdLeftApplication();
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const std::string& message);
    void HandleInterstitialOpened();
    void HandleInterstitialClosed();
    void HandleInterstitialLeftApplication();

private:
    void RequestBanner();
    void RequestInterstitial();
    AdRequest CreateAdRequest() const;

    struct Subscriptions {
        int loaded = 0, failed = 0, opening = 0, closed = 0, left = 0;
    };
    static void Unsubscribe(AdEvents& ad, const Subscriptions& s);
    Subscriptions bannerSubscriptions_;
    Subscriptions interstitialSubscriptions_;
    // Replaced ads, kept until the next frame step: the one being replaced may be raising the event
    // whose handler replaced it.
    std::vector<std::unique_ptr<IBannerView>> retiredBanners_;
    std::vector<std::unique_ptr<IInterstitialAd>> retiredInterstitials_;
};

}  // namespace ludo
