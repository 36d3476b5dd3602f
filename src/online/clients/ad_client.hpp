#pragma once
// The advertising network client: initialisation, a banner and an interstitial, each with five events,
// and requests with extra parameters.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "online/clients/async.hpp"

namespace ludo {

// One ad request: extra key-value parameters (for example "max_ad_content_rating" = "G").
struct AdRequest {
    std::vector<std::pair<std::string, std::string>> extras;
    AdRequest& AddExtra(std::string key, std::string value) {
        extras.emplace_back(std::move(key), std::move(value));
        return *this;
    }
};

struct AdSize {
    int width = 320;  // reference pixels
    int height = 50;
    static constexpr AdSize Banner() { return {320, 50}; }  // the standard banner
    friend bool operator==(const AdSize&, const AdSize&) = default;
};

enum class AdPosition { Top, Bottom };

// The five events of an ad object, raised on the main thread. Opening, closing and leaving the
// application follow a person's taps on the drawn advertisement.
struct AdEvents {
    ClientEvent<> OnAdLoaded;
    ClientEvent<const std::string&> OnAdFailedToLoad;  // the network's message
    ClientEvent<> OnAdOpening;
    ClientEvent<> OnAdClosed;
    ClientEvent<> OnAdLeavingApplication;
    void UnsubscribeAll() {
        OnAdLoaded.UnsubscribeAll();
        OnAdFailedToLoad.UnsubscribeAll();
        OnAdOpening.UnsubscribeAll();
        OnAdClosed.UnsubscribeAll();
        OnAdLeavingApplication.UnsubscribeAll();
    }
};

// A banner strip. Drawn by the client itself once shown (the local form: a 320 x 50 strip at the
// bottom of the 480 x 854 canvas); a tap on it opens its link: opening, leaving the application, closed.
class IBannerView : public AdEvents {
public:
    virtual ~IBannerView() = default;  // takes it off screen; no further events
    // Loads a creative for the unit; OnAdLoaded or OnAdFailedToLoad follows, in a later frame.
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;  // off screen for good, no further events
    virtual const std::string& UnitId() const = 0;
};

// A full-screen advertisement with a close button: Show raises opening; a tap on the creative opens
// its link and raises leaving the application; the close button hides it and raises closed.
class IInterstitialAd : public AdEvents {
public:
    virtual ~IInterstitialAd() = default;
    virtual void LoadAd(const AdRequest& request) = 0;  // OnAdLoaded or OnAdFailedToLoad follows later
    virtual bool IsLoaded() const = 0;  // loaded and not yet shown
    virtual void Show() = 0;            // only when loaded; otherwise nothing happens
    virtual void Destroy() = 0;
    virtual const std::string& UnitId() const = 0;
};

// Local form: creatives only for the network's published test units; any other unit fails to load
// with a message. http form: a unit's creative is fetched from the ads URL.
class IAdNetworkClient {
public:
    virtual ~IAdNetworkClient() = default;
    virtual void Initialize(const std::string& appId) = 0;
    virtual std::unique_ptr<IBannerView> CreateBanner(const std::string& unitId, AdSize size, AdPosition position) = 0;
    virtual std::unique_ptr<IInterstitialAd> CreateInterstitial(const std::string& unitId) = 0;
};

// The network's published test units.
inline constexpr const char* kTestBannerUnit = "ca-app-pub-3940256099942544/2934735716";
inline constexpr const char* kTestInterstitialUnit = "ca-app-pub-3940256099942544/4411468910";

}  // namespace ludo
