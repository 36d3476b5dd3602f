/*
 * Requests a banner and an interstitial from the ad client and logs what happens to them.
 * InitializeAdMob stores the ids, starts the client and requests both ads; after that the ads'
 * events drive the work: a loaded banner is shown, and a closed interstitial requests its
 * successor. An interstitial appears only when ShowInterstitial finds it loaded. A request first
 * detaches and destroys the ad it replaces, and Update frees it afterwards. Start must run before
 * InitializeAdMob, because the requests read the debug flag that Start sets.
 */
#include "online/ad_manager.hpp"

#include "engine/build.hpp"
#include "engine/log.hpp"

namespace ludo {

AdManager* AdManager::instance = nullptr;

using engine::Log;

void AdManager::Awake() { instance = this; }

void AdManager::Start() { isDebugBuild = engine::kDebugBuild; }

void AdManager::Update() {
    if (!retiredBanners_.empty()) retiredBanners_.clear();
    if (!retiredInterstitials_.empty()) retiredInterstitials_.clear();
}

void AdManager::OnDestroy() {
    // The ad objects stay as they are; only this component stops hearing them.
    if (bannerView) Unsubscribe(*bannerView, bannerSubscriptions_);
    if (interstitial) Unsubscribe(*interstitial, interstitialSubscriptions_);
    // A newer component may already have put itself here in Awake, so the pointer is cleared only
    // while it still names this one.
    if (instance == this) instance = nullptr;
}

// The ids are the ones Subscribe returned for this same ad. The handlers capture the raw manager
// pointer, so one left attached could run on a freed manager.
void AdManager::Unsubscribe(AdEvents& ad, const Subscriptions& s) {
    ad.OnAdLoaded.Unsubscribe(s.loaded);
    ad.OnAdFailedToLoad.Unsubscribe(s.failed);
    ad.OnAdOpening.Unsubscribe(s.opening);
    ad.OnAdClosed.Unsubscribe(s.closed);
    ad.OnAdLeavingApplication.Unsubscribe(s.left);
}

void AdManager::InitializeAdMob(const std::string& appid, const std::string& bannerid, const std::string& interstitialid) {
    APP_ID = appid;
    BANNER_ID = bannerid;
    INTERSTITIAL_ID = interstitialid;
    Log("initializing admob");
    if (adClient) adClient->Initialize(APP_ID);
    RequestBanner();
    RequestInterstitial();
    // Set even when there is no client: ShowInterstitial then passes its first check, and
    // RequestInterstitial returns at its own.
    isAdInitialize = true;
}

AdRequest AdManager::CreateAdRequest() const {
    AdRequest request;
    request.AddExtra("max_ad_content_rating", "G");  // general audiences
    return request;
}

void AdManager::RequestBanner() {
    if (isDebugBuild) BANNER_ID = kTestBannerUnit;
    if (bannerView) {
        Unsubscribe(*bannerView, bannerSubscriptions_);
        bannerView->Destroy();
        // The move leaves bannerView null, so without a client the method ends with no banner
        // instead of a destroyed one.
        retiredBanners_.push_back(std::move(bannerView));
    }
    if (!adClient) return;
    bannerView = adClient->CreateBanner(BANNER_ID, AdSize::Banner(), AdPosition::Bottom);
    if (!bannerView) return;
    // All five handlers are attached before LoadAd, so no outcome of the load can go unheard.
    bannerSubscriptions_.loaded = bannerView->OnAdLoaded.Subscribe([this] { HandleAdLoaded(); });
    bannerSubscriptions_.failed =
        bannerView->OnAdFailedToLoad.Subscribe([this](const std::string& m) { HandleAdFailedToLoad(m); });
    bannerSubscriptions_.opening = bannerView->OnAdOpening.Subscribe([this] { HandleAdOpened(); });
    bannerSubscriptions_.closed = bannerView->OnAdClosed.Subscribe([this] { HandleAdClosed(); });
    bannerSubscriptions_.left = bannerView->OnAdLeavingApplication.Subscribe([this] { HandleAdLeftApplication(); });
    bannerView->LoadAd(CreateAdRequest());
}

void AdManager::RequestInterstitial() {
    if (isDebugBuild) INTERSTITIAL_ID = kTestInterstitialUnit;
    if (interstitial) {
        Unsubscribe(*interstitial, interstitialSubscriptions_);
        interstitial->Destroy();
        retiredInterstitials_.push_back(std::move(interstitial));
    }
    if (!adClient) return;
    interstitial = adClient->CreateInterstitial(INTERSTITIAL_ID);
    if (!interstitial) return;
    interstitialSubscriptions_.loaded = interstitial->OnAdLoaded.Subscribe([this] { HandleInterstitialLoaded(); });
    interstitialSubscriptions_.failed =
        interstitial->OnAdFailedToLoad.Subscribe([this](const std::string& m) { HandleInterstitialFailedToLoad(m); });
    interstitialSubscriptions_.opening = interstitial->OnAdOpening.Subscribe([this] { HandleInterstitialOpened(); });
    interstitialSubscriptions_.closed = interstitial->OnAdClosed.Subscribe([this] { HandleInterstitialClosed(); });
    interstitialSubscriptions_.left =
        interstitial->OnAdLeavingApplication.Subscribe([this] { HandleInterstitialLeftApplication(); });
    interstitial->LoadAd(CreateAdRequest());
}

void AdManager::ShowInterstitial() {
    if (!isAdInitialize) return;
    if (interstitial && interstitial->IsLoaded()) {
        interstitial->Show();
        return;
    }
    // Replaces the current ad, so this call shows nothing; a later one can show the new ad once it
    // has loaded.
    RequestInterstitial();
    Log("Interstitial is not ready yet");
}

void AdManager::HandleAdLoaded() {
    Log("HandleAdLoaded event received");
    // Show draws nothing before a creative has arrived, which is why it is called from this event
    // and not right after LoadAd.
    if (bannerView) bannerView->Show();
}

void AdManager::HandleAdFailedToLoad(const std::string& message) {
    // No retry starts here: a failed banner stays until InitializeAdMob runs again, a failed
    // interstitial until the next ShowInterstitial.
    Log("HandleFailedToReceiveAd event received with message: " + engine::Quoted(message));
}

void AdManager::HandleAdOpened() { Log("HandleAdOpened event received"); }
void AdManager::HandleAdClosed() { Log("HandleAdClosed event received"); }
void AdManager::HandleAdLeftApplication() { Log("HandleAdLeftApplication event received"); }
void AdManager::HandleInterstitialLoaded() { Log("HandleInterstitialLoaded event received"); }

void AdManager::HandleInterstitialFailedToLoad(const std::string& message) {
    Log("HandleInterstitialFailedToLoad event received with message: " + engine::Quoted(message));
}

void AdManager::HandleInterstitialOpened() { Log("HandleInterstitialOpened event received"); }

void AdManager::HandleInterstitialClosed() {
    Log("HandleInterstitialClosed event received");
    RequestInterstitial();  // the next one loads while the player plays
}

void AdManager::HandleInterstitialLeftApplication() { Log("HandleInterstitialLeftApplication event received"); }

}  // namespace ludo
