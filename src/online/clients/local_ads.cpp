// The local ad client: creatives for the network's published test units only, drawn by the client.
#include "engine/log.hpp"
#include "online/clients/ad_display.hpp"
#include "online/clients/forms.hpp"

namespace ludo::clients {

namespace {

class LocalAds : public IAdNetworkClient {
public:
    // The screen is shared with the banners and interstitials made from it, so it lives on while
    // one of them holds it, even after this client is gone.
    LocalAds(const ServicesSettings&, const ClientContext& c) : screen_(std::make_shared<AdScreen>()), poster_(c.mainThread) {
        screen_->scene = c.scene;
        screen_->links = c.links;
        screen_->mainThread = c.mainThread;
    }

    void Initialize(const std::string&) override {}

    std::unique_ptr<IBannerView> CreateBanner(const std::string& unitId, AdSize size, AdPosition position) override {
        return MakeBannerView(screen_, Source(), unitId, size, position);
    }
    std::unique_ptr<IInterstitialAd> CreateInterstitial(const std::string& unitId) override {
        return MakeInterstitialAd(screen_, Source(), unitId);
    }

private:
    // Makes the function an ad calls to load its creative. An ad may outlive the client, so the
    // function captures the scene and a PosterRef, not `this`. Once the client is gone it posts
    // nothing and `done` is not called.
    CreativeSource Source() {
        auto poster = std::make_shared<PosterRef>(&poster_, alive_);
        return [poster, scene = screen_->scene](AdKind kind, const std::string& unit, const AdRequest&,
                                               std::function<void(std::optional<AdCreative>, std::string)> done) {
            std::optional<AdCreative> creative;
            std::string message;
            // The missing scene is tested first, so even a test unit fails without a screen.
            if (!scene) {
                message = "No screen to show advertisements on";
            } else if (kind == AdKind::Banner && unit == kTestBannerUnit) {
                creative = AdCreative{"Test Ad", "A test banner: nothing is advertised", LUDO_STORE_URL};
            } else if (kind == AdKind::Interstitial && unit == kTestInterstitialUnit) {
                creative = AdCreative{"Test Ad", "A test interstitial: nothing is advertised", LUDO_STORE_URL};
            } else {
                // The kind must match as well as the unit: the test banner unit asked for as an
                // interstitial ends here. `creative` stays empty and the message says why.
                message = "No fill: the local ad client has creatives only for the test " +
                          std::string(kind == AdKind::Banner ? "banner" : "interstitial") + " unit, not " + unit;
            }
            // Loads end in a later frame, as a network's would.
            if (*poster->alive)
                poster->poster->Post([done = std::move(done), creative = std::move(creative), message = std::move(message)] {
                    done(creative, message);
                });
        };
    }

    // The pointer may be followed only while `alive` is true. The flag is a plain bool, so loads
    // and the client's destructor must run on the same thread.
    struct PosterRef {
        PosterRef(MainThreadPoster* p, std::shared_ptr<bool> a) : poster(p), alive(std::move(a)) {}
        MainThreadPoster* poster;
        std::shared_ptr<bool> alive;
    };

    std::shared_ptr<AdScreen> screen_;
    MainThreadPoster poster_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

public:
    // Runs before the members are destroyed, so the flag is false by the time `poster_` goes. The
    // flag itself survives in the sources that share it.
    ~LocalAds() override { *alive_ = false; }
};

}  // namespace

std::unique_ptr<IAdNetworkClient> MakeLocalAds(const ServicesSettings& s, const ClientContext& c) {
    return std::make_unique<LocalAds>(s, c);
}

}  // namespace ludo::clients
