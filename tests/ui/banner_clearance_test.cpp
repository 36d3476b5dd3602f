// The selection screen with a banner advertisement at the bottom: every picture, caption and
// control stays above the banner and in reach, and the screen is as built while no banner shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "online/clients/ad_display.hpp"
#include "ui/game_scene_fixture.hpp"
#include "ui/keyboard_focus.hpp"

namespace ludo::test {
namespace {

class BannerClearanceTest : public GameSceneFixture {
protected:
    // The ad client's own banner strip, with a creative that is there at once.
    void ShowBanner() {
        screen = std::make_shared<clients::AdScreen>();
        screen->scene = &scene;
        screen->mainThread = scene.devices().mainThread;
        banner = clients::MakeBannerView(
            screen,
            [](clients::AdKind, const std::string&, const AdRequest&, auto done) {
                done(clients::AdCreative{"Test Ad", "A test banner", "https://ads.example/"}, "");
            },
            "unit", AdSize::Banner(), AdPosition::Bottom);
        banner->LoadAd(AdRequest());
        banner->Show();
        scene.Step(1.0 / 60);
    }
    // The canvas boxes of what the player sees or uses on the selection screen.
    struct Part {
        std::string name;
        float bottom, top;
    };
    std::vector<Part> MenuParts() {
        std::vector<engine::UIRect*> rects;
        Obj("MainSelectionScreen").GetComponentsInChildren(rects);
        std::vector<Part> out;
        for (auto* r : rects) {
            engine::SceneObject& o = r->gameObject();
            const bool seen = o.GetComponent<engine::UIImage>() || o.GetComponent<engine::UIText>() ||
                              o.GetComponent<engine::UIButton>() || o.GetComponent<engine::UIToggle>();
            if (!seen || !o.ActiveInHierarchy()) continue;
            const float half = r->size.y / 2 * o.WorldMatrix().Scale().y;
            out.push_back({o.Name(), r->CentreCanvas().y - half, r->CentreCanvas().y + half});
        }
        return out;
    }

    std::shared_ptr<clients::AdScreen> screen;
    std::unique_ptr<IBannerView> banner;
};

TEST_F(BannerClearanceTest, WithABannerEverythingOnTheMenuSitsAboveItAndStaysInReach) {
    const auto before = MenuParts();
    ShowBanner();
    const engine::UIRect* strip = clients::ShownBanner(scene);
    ASSERT_NE(strip, nullptr);
    const float bannerTop = strip->CentreCanvas().y + strip->size.y / 2;
    const auto after = MenuParts();
    ASSERT_EQ(after.size(), before.size());
    for (const Part& p : after) {
        EXPECT_GT(p.bottom, bannerTop) << p.name;
        EXPECT_LE(p.top, engine::kReferenceHeight / 2) << p.name;  // and nothing leaves the top
    }
    // The bottom row's buttons take a tap at their centres, and so does Play.
    for (const char* name : {"RateButton", "PrivacyButton", "SoundButton", "SpeedButton", "ExitButton", "PlayButton"}) {
        const engine::Vec2 c = Obj(name).GetComponent<engine::UIRect>()->CentreCanvas();
        EXPECT_EQ(scene.UiTapTarget(c), &Obj(name)) << name;
    }
    // The keyboard's ring goes round every control and stays off the banner, which it never rests on.
    KeyboardFocus& focus = *game.desktop.focus;
    const size_t controls = focus.Reachable().size();
    for (size_t i = 0; i < controls; ++i) {
        Key("tab");
        ASSERT_NE(focus.Focused(), nullptr);
        EXPECT_NE(focus.Focused()->gameObject().Name(), clients::kAdBannerName);
        const auto* ring = Obj("KeyboardFocus").GetComponent<engine::UIRect>();
        EXPECT_GT(ring->CentreCanvas().y - ring->size.y / 2, bannerTop) << focus.Focused()->gameObject().Name();
    }
    // Without the banner the screen is laid out as built (Play pulses meanwhile, about its centre).
    banner.reset();
    scene.Step(1.0 / 60);
    EXPECT_EQ(clients::ShownBanner(scene), nullptr);
    EXPECT_EQ(Obj("MainSelectionScreen").localScale.x, 1);
    const auto restored = MenuParts();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(restored[i].bottom + restored[i].top, before[i].bottom + before[i].top, 1e-3) << before[i].name;
}

}  // namespace
}  // namespace ludo::test
