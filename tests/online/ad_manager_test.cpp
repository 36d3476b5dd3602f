// The advertising manager against a fake ad network: off until switched on, the requests it
// makes, its ten events, and the interstitials the game asks for.
#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "online/ad_manager.hpp"
#include "online/service_fakes.hpp"
#include "online/services_fixture.hpp"

namespace ludo::test {
namespace {

using Lines = std::vector<std::string>;

// Builds a scene with one AdManager in it and gives it a fake network that keeps a record of the
// ads it made. A test switches advertising on with On(), then raises events on the manager's ads
// or asks for an interstitial. What happened is read back from the network's records and from the
// captured log. The client has to be assigned before the first scene step, because that step runs
// the component's start-up.
class AdManagerTest : public ::testing::Test {
protected:
    engine::HeadlessDevices dev;
    engine::Scene scene{dev.Get()};
    engine::SceneObject& obj = scene.CreateObject("Ads");
    AdManager& ads = obj.AddComponent<AdManager>();
    FakeAdNetwork network;
    engine::LogCapture log;

    void SetUp() override {
        ads.adClient = &network;
        scene.Step(1.0 / 60);  // Awake and Start
    }
    // The instance pointer is static and the scene is destroyed only after TearDown, so it is
    // cleared here to keep one test's manager out of the next.
    void TearDown() override { AdManager::instance = nullptr; }
    // Searches from the newest record backwards, so after a second request it gives the new ad and
    // not the one it replaced. ADD_FAILURE does not leave the function, and a reference must still
    // be returned: the first ad made stands in, which is why callers switch advertising on first.
    AdRecord& Last(const std::string& kind) {
        for (auto it = network.made.rbegin(); it != network.made.rend(); ++it)
            if ((*it)->kind == kind) return **it;
        ADD_FAILURE() << "no " << kind;
        return *network.made.front();
    }
    void On() { ads.InitializeAdMob("app~1", "banner/2", "inter/3"); }
};

TEST_F(AdManagerTest, DoesNothingBeforeItIsSwitchedOnAndItsDestructionTouchesNoAd) {
    EXPECT_EQ(AdManager::instance, &ads);
    // Asking twice shows that neither the first nor a repeated call creates an ad or logs the "not
    // ready" line while advertising is off.
    ads.ShowInterstitial();
    ads.ShowInterstitial();
    EXPECT_TRUE(network.made.empty());
    EXPECT_TRUE(network.initialized.empty());
    EXPECT_TRUE(log.Lines().empty());
    scene.Destroy(obj);
    EXPECT_EQ(AdManager::instance, nullptr);
}

TEST_F(AdManagerTest, SwitchingOnInitialisesTheNetworkAndRequestsABannerAndAnInterstitial) {
    ads.isDebugBuild = false;  // as in a release build, whatever this test program is
    On();
    EXPECT_EQ(log.Lines(), Lines{"initializing admob"});
    EXPECT_EQ(network.initialized, Lines{"app~1"});
    EXPECT_TRUE(ads.isAdInitialize);
    // ASSERT, because the two records are indexed next. The banner is requested first and the
    // interstitial second.
    ASSERT_EQ(network.made.size(), 2u);
    const AdRecord& banner = *network.made[0];
    EXPECT_EQ(banner.kind, "banner");
    EXPECT_EQ(banner.unit, "banner/2");
    EXPECT_EQ(banner.size, AdSize::Banner());
    EXPECT_EQ(banner.position, AdPosition::Bottom);
    const AdRecord& inter = *network.made[1];
    EXPECT_EQ(inter.unit, "inter/3");
    for (const AdRecord* r : {&banner, &inter}) {
        // One load per ad: switching on both creates the ad and sends its request, and the content
        // rating goes with each of them.
        ASSERT_EQ(r->loads.size(), 1u);
        EXPECT_EQ(r->loads[0].extras, (std::vector<std::pair<std::string, std::string>>{{"max_ad_content_rating", "G"}}));
    }
}

TEST_F(AdManagerTest, ADebugBuildAsksForTheTestUnitsButKeepsTheApplicationIdentifier) {
    ads.isDebugBuild = true;
    On();
    EXPECT_EQ(network.initialized, Lines{"app~1"});
    EXPECT_EQ(Last("banner").unit, kTestBannerUnit);
    EXPECT_EQ(Last("interstitial").unit, kTestInterstitialUnit);
    // The identifiers passed to On() are overwritten in the manager's own fields, so later
    // requests use the test units as well.
    EXPECT_EQ(ads.BANNER_ID, kTestBannerUnit);
    EXPECT_EQ(ads.INTERSTITIAL_ID, kTestInterstitialUnit);
    EXPECT_EQ(ads.APP_ID, "app~1");
}

// One row per event and ad kind. The same event number is used for both kinds, and the banner flag
// picks the ad it is raised on.
struct EventCase {
    const char* name;
    bool banner;
    int event;  // 0 loaded, 1 failed, 2 opening, 3 closed, 4 leaving
    const char* line;
};
// GoogleTest finds this by argument lookup and prints the case's name in failure messages; without
// it the struct would be shown as raw bytes.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class AdEventTest : public AdManagerTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(AdEventTest, EachEventLogsItsLine) {
    const EventCase& c = GetParam();
    On();
    // Drops the line logged by switching on, since the check below compares the whole log with a
    // single line.
    log.Clear();
    // The two pointers lead to different types, so both sides are cast to the shared AdEvents base
    // to give the conditional one type.
    AdEvents& ad = c.banner ? static_cast<AdEvents&>(*ads.bannerView) : static_cast<AdEvents&>(*ads.interstitial);
    switch (c.event) {
        case 0: ad.OnAdLoaded.Raise(); break;
        case 1: ad.OnAdFailedToLoad.Raise("No fill"); break;
        case 2: ad.OnAdOpening.Raise(); break;
        case 3: ad.OnAdClosed.Raise(); break;
        default: ad.OnAdLeavingApplication.Raise(); break;
    }
    EXPECT_EQ(log.Lines(), Lines{c.line});
    // Only a loaded banner is put on screen, and only a closed interstitial is requested again.
    EXPECT_EQ(Last("banner").shows, c.banner && c.event == 0 ? 1 : 0);
    // One interstitial comes from On(); closing it adds the second.
    EXPECT_EQ(network.Count("interstitial"), !c.banner && c.event == 3 ? 2 : 1);
    EXPECT_EQ(network.Count("banner"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Events, AdEventTest,
    ::testing::Values(
        EventCase{"BannerLoaded", true, 0, "HandleAdLoaded event received"},
        EventCase{"BannerFailed", true, 1, "HandleFailedToReceiveAd event received with message: No fill"},
        EventCase{"BannerOpened", true, 2, "HandleAdOpened event received"},
        EventCase{"BannerClosed", true, 3, "HandleAdClosed event received"},
        EventCase{"BannerLeft", true, 4, "HandleAdLeftApplication event received"},
        EventCase{"InterstitialLoaded", false, 0, "HandleInterstitialLoaded event received"},
        EventCase{"InterstitialFailed", false, 1, "HandleInterstitialFailedToLoad event received with message: No fill"},
        EventCase{"InterstitialOpened", false, 2, "HandleInterstitialOpened event received"},
        EventCase{"InterstitialClosed", false, 3, "HandleInterstitialClosed event received"},
        EventCase{"InterstitialLeft", false, 4, "HandleInterstitialLeftApplication event received"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdManagerTest, ALoadedInterstitialIsShownAndANewOneIsRequestedOnceItCloses) {
    On();
    // The fake does not load anything by itself, so the test marks the ad as ready.
    Last("interstitial").loaded = true;
    ads.ShowInterstitial();
    EXPECT_EQ(Last("interstitial").shows, 1);
    // Taken before the close event, because afterwards Last() would find the replacement. The
    // records are held by pointer, so this reference stays valid when the list grows.
    AdRecord& shown = Last("interstitial");
    ads.interstitial->OnAdClosed.Raise();
    // Destroying and freeing are two steps: the ad is destroyed while its own close event is still
    // running, so the object has to outlive that call.
    EXPECT_TRUE(shown.destroyed);
    EXPECT_EQ(network.Count("interstitial"), 2);
    EXPECT_EQ(Last("interstitial").loads.size(), 1u);
    scene.Step(1.0 / 60);
    EXPECT_TRUE(shown.deleted);  // freed in the next frame step, after its event was over
}

TEST_F(AdManagerTest, EachAskWhileNothingIsLoadedReplacesThePendingInterstitial) {
    On();
    ads.ShowInterstitial();
    ads.ShowInterstitial();
    EXPECT_EQ(log.Count("Interstitial is not ready yet"), 2);
    // One from On() and one for each of the two asks.
    ASSERT_EQ(network.Count("interstitial"), 3);
    int destroyed = 0;
    // The comparison is evaluated before the addition, so each destroyed interstitial adds 1. The
    // third is still pending and adds nothing.
    for (const auto& r : network.made) destroyed += r->kind == "interstitial" && r->destroyed;
    EXPECT_EQ(destroyed, 2);
    for (const auto& r : network.made) EXPECT_EQ(r->shows, 0);
}

TEST_F(AdManagerTest, ADestroyedManagerStopsHearingItsAdsButLeavesThemAlone) {
    On();
    AdRecord& banner = Last("banner");
    // Fetched before the destruction, since the component can no longer be asked for it
    // afterwards.
    IBannerView* view = ads.bannerView.get();
    scene.Destroy(obj);
    log.Clear();
    view->OnAdLoaded.Raise();
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(banner.destroyed);
    // The handler is really unsubscribed, not merely silent when called.
    EXPECT_EQ(view->OnAdLoaded.Count(), 0);
}

// ---- In the game ---------------------------------------------------------------------------

TEST_F(ServicesFixture, TheGameAsksForAnInterstitialAtPlayAndAtHomeOnlyWhileAdvertisingIsOn) {
    {
        // The inner block ends this run before the second one is created.
        auto off = NewRun();
        off->Settle();
        log.Clear();
        off->Tap("PlayButton");
        off->Settle();
        off->Tap("HomeButton");
        off->Settle();
        EXPECT_TRUE(off->ads.made.empty());
        EXPECT_EQ(log.Count("Interstitial is not ready yet"), 0);
        // Analytics does not depend on advertising: its first event is there although no ad was
        // made.
        EXPECT_EQ(off->analytics.events.front(), "Bright_Local_Two_Red");
    }
    auto on = NewRun();
    // Set before Settle, during which the game starts up and makes its first interstitial request.
    on->config.remote = {{"ads_status", std::int64_t{1}}};
    on->Settle();
    ASSERT_EQ(on->ads.Count("interstitial"), 1);
    // The interstitial is the newest ad, as it is requested after the banner.
    on->ads.made.back()->loaded = true;
    on->Tap("PlayButton");
    EXPECT_EQ(on->ads.made.back()->shows, 1);
    on->Settle();
    on->Tap("HomeButton");  // the shown one is not loaded any more: a fresh request instead
    EXPECT_EQ(log.Count("Interstitial is not ready yet"), 1);
    EXPECT_EQ(on->ads.Count("interstitial"), 2);
}

}  // namespace
}  // namespace ludo::test
