// The local ad client on a headless scene: creatives for the test units only, drawn by the client,
// with opening, closing and leaving-the-application events raised by taps.
#include "clients_fixture.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"
#include "online/clients/ad_display.hpp"
#include "online/clients/forms.hpp"

namespace ludo::test {
namespace {

using engine::Vec2;

// Drives the local ad client on a scene without a window, stepping frames by hand. A test creates
// an ad, subscribes with Watch, loads it, and steps frames so that posted events arrive; taps go
// through the scene's queue like a player's. The events of watched ads land in one shared list, so
// their order can be checked, and opened links are recorded. The context must point to the scene
// and links before the client is made, and the members are declared so that the client is
// destroyed before the scene it draws on.
class LocalAdsTest : public ClientsTest {
protected:
    LocalAdsTest() : scene(Devices()) {
        context.scene = &scene;
        context.links = &links;
        ads = clients::MakeLocalAds(settings, context);
        scene.Begin();
    }
    // Called while the scene member is being constructed, so it may use only what exists by then:
    // the base fixture's members and links, which is declared before the scene.
    engine::Devices Devices() {
        engine::Devices d;
        d.mainThread = &mainThread;
        d.links = &links;
        return d;
    }
    // Records the five events of an ad object as they come.
    void Watch(AdEvents& ad, const std::string& kind) {
        // The kind is captured by value, since the handlers run long after this call and its
        // argument may be a temporary string.
        ad.OnAdLoaded.Subscribe([this, kind] { events.push_back(kind + " loaded"); });
        ad.OnAdFailedToLoad.Subscribe([this, kind](const std::string& m) { events.push_back(kind + " failed: " + m); });
        ad.OnAdOpening.Subscribe([this, kind] { events.push_back(kind + " opening"); });
        ad.OnAdClosed.Subscribe([this, kind] { events.push_back(kind + " closed"); });
        ad.OnAdLeavingApplication.Subscribe([this, kind] { events.push_back(kind + " left"); });
    }
    // Steps the scene by sixtieths of a second. Results that the client posts for later, and
    // queued taps, show up only after such steps.
    void Frames(int n = 3) {
        for (int i = 0; i < n; ++i) scene.Step(1.0 / 60);
    }
    // Null means that the object is missing or merely inactive, so a hidden banner counts as not
    // drawn.
    engine::SceneObject* Drawn(const char* name) { return scene.Find(name, /*activeOnly=*/true); }
    // A tap on the centre of a drawn object.
    void TapOn(const char* name) {
        engine::SceneObject* o = Drawn(name);
        ASSERT_NE(o, nullptr) << name;
        // The tap is queued by position, not sent to the object, so whatever lies on top there
        // receives it. The object's centre is converted from canvas to reference coordinates,
        // which the queue takes.
        scene.QueueTap(engine::Scene::CanvasToReference(o->GetComponent<engine::UIRect>()->CentreCanvas()));
        Frames();
    }

    engine::RecordingLinks links;
    engine::Scene scene;
    std::unique_ptr<IAdNetworkClient> ads;
    std::vector<std::string> events;
};

TEST_F(LocalAdsTest, TheTestBannerLoadsInALaterFrameAndShowsAsAStripAtTheBottom) {
    auto banner = ads->CreateBanner(kTestBannerUnit, AdSize::Banner(), AdPosition::Bottom);
    Watch(*banner, "banner");
    banner->LoadAd(AdRequest().AddExtra("max_ad_content_rating", "G"));
    EXPECT_TRUE(events.empty()) << "a load never ends inside LoadAd";
    Frames();
    ASSERT_EQ(events, std::vector<std::string>{"banner loaded"});
    EXPECT_EQ(Drawn(clients::kAdBannerName), nullptr) << "not drawn before Show";
    banner->Show();
    engine::SceneObject* strip = Drawn(clients::kAdBannerName);
    ASSERT_NE(strip, nullptr);
    const auto* rect = strip->GetComponent<engine::UIRect>();
    EXPECT_EQ(rect->size, (Vec2{320, 50}));
    // Canvas coordinates start at the centre with y upwards: the bottom edge is at -427, and a
    // strip 50 high resting on it has its centre at -402.
    EXPECT_FLOAT_EQ(rect->CentreCanvas().y, -854.f / 2 + 25);
    EXPECT_FLOAT_EQ(rect->CentreCanvas().x, 0);
    banner->Hide();
    EXPECT_EQ(Drawn(clients::kAdBannerName), nullptr);
    // Showing again after Hide needs no second load.
    banner->Show();
    EXPECT_NE(Drawn(clients::kAdBannerName), nullptr);
}

TEST_F(LocalAdsTest, ATapOnTheBannerOpensItsLinkAndRaisesOpeningLeavingAndClosed) {
    auto banner = ads->CreateBanner(kTestBannerUnit, AdSize::Banner(), AdPosition::Bottom);
    Watch(*banner, "banner");
    banner->LoadAd({});
    Frames();
    banner->Show();
    // Drops the "loaded" event, leaving just what the tap raises.
    events.clear();
    TapOn(clients::kAdBannerName);
    EXPECT_EQ(events, (std::vector<std::string>{"banner opening", "banner left", "banner closed"}));
    EXPECT_EQ(links.opened.size(), 1u);
    EXPECT_NE(Drawn(clients::kAdBannerName), nullptr) << "the banner stays";
}

TEST_F(LocalAdsTest, TheTestInterstitialShowsFullScreenAndItsCloseButtonClosesIt) {
    auto inter = ads->CreateInterstitial(kTestInterstitialUnit);
    Watch(*inter, "interstitial");
    inter->LoadAd({});
    EXPECT_FALSE(inter->IsLoaded());
    Frames();
    EXPECT_TRUE(inter->IsLoaded());
    inter->Show();
    // Show uses up the loaded creative at once, before any frame is stepped.
    EXPECT_FALSE(inter->IsLoaded()) << "shown once";
    Frames();
    engine::SceneObject* full = Drawn(clients::kAdInterstitialName);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->GetComponent<engine::UIRect>()->size, (Vec2{480, 854}));
    // A tap on the creative opens the link but leaves the ad up. Unlike the banner, "closed" comes
    // from the close button, so it stands last in the list and appears once.
    TapOn(clients::kAdInterstitialCreativeName);
    EXPECT_EQ(links.opened.size(), 1u);
    TapOn(clients::kAdInterstitialCloseName);
    EXPECT_EQ(Drawn(clients::kAdInterstitialName), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"interstitial loaded", "interstitial opening", "interstitial left",
                                                "interstitial closed"}));
}

// Only the published test units have creatives; any other unit, or a unit of the other kind, fails.
TEST_F(LocalAdsTest, OtherUnitsFailToLoadWithAMessage) {
    auto banner = ads->CreateBanner("ca-app-pub-1234/5678", AdSize::Banner(), AdPosition::Bottom);
    // A real test unit, but of the other kind: it must not get an interstitial creative.
    auto inter = ads->CreateInterstitial(kTestBannerUnit);
    Watch(*banner, "banner");
    Watch(*inter, "interstitial");
    banner->LoadAd({});
    inter->LoadAd({});
    Frames();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "banner failed: No fill: the local ad client has creatives only for the test banner unit, "
                         "not ca-app-pub-1234/5678");
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(events[1].rfind("interstitial failed: No fill", 0), 0u) << events[1];
    // Showing an ad whose load failed must draw nothing.
    banner->Show();
    inter->Show();
    EXPECT_EQ(Drawn(clients::kAdBannerName), nullptr);
    EXPECT_EQ(Drawn(clients::kAdInterstitialName), nullptr);
}

TEST_F(LocalAdsTest, ADestroyedAdLeavesTheScreenAndRaisesNothingMore) {
    auto inter = ads->CreateInterstitial(kTestInterstitialUnit);
    Watch(*inter, "interstitial");
    inter->LoadAd({});
    Frames();
    inter->Show();
    // No frame is stepped between Show and Destroy, so the "opening" event is still waiting when
    // the ad goes away.
    inter->Destroy();
    Frames();
    EXPECT_EQ(Drawn(clients::kAdInterstitialName), nullptr);
    EXPECT_EQ(events, std::vector<std::string>{"interstitial loaded"}) << "the opening posted before Destroy is dropped";
    // Replaced while a load is pending: the old object's load never reports.
    auto pending = ads->CreateInterstitial(kTestInterstitialUnit);
    Watch(*pending, "old");
    pending->LoadAd({});
    // Destroys the object itself while its load is still queued. The count stays at 1, the
    // "loaded" event of the first ad, so the queued load must neither report nor touch the
    // destroyed object.
    pending.reset();
    Frames();
    EXPECT_EQ(events.size(), 1u);
}

}  // namespace
}  // namespace ludo::test

namespace ludo::test {
namespace {

// An interstitial covers everything, a banner shown after it included: a tap where the banner is
// reaches the interstitial's backdrop, not the banner.
TEST_F(LocalAdsTest, TheInterstitialStaysOnTopOfABannerShownLater) {
    auto inter = ads->CreateInterstitial(kTestInterstitialUnit);
    auto banner = ads->CreateBanner(kTestBannerUnit, AdSize::Banner(), AdPosition::Bottom);
    Watch(*banner, "banner");
    inter->LoadAd({});
    banner->LoadAd({});
    Frames();
    inter->Show();
    // Shown after the interstitial on purpose: if the latest ad shown were drawn on top, the
    // banner would take the tap.
    banner->Show();
    events.clear();
    // The banner is still active beneath the interstitial, so TapOn finds it and taps its centre;
    // no banner event and no opened link means that the tap stopped above it.
    TapOn(clients::kAdBannerName);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(links.opened.empty());
}

}  // namespace
}  // namespace ludo::test
