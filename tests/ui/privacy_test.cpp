// The question about usage counts and the privacy panel: asked once when an analytics URL is set,
// the answer kept and changeable, and nothing sent without a yes.
#include <gtest/gtest.h>

#include "game_scene_fixture.hpp"
#include "online/clients/analytics_client.hpp"
#include "ui/privacy.hpp"

namespace ludo::test {
namespace {

class ConsentTest : public ::testing::Test {
protected:
    engine::HeadlessDevices dev;
    RecordingAnalytics analytics;
    std::unique_ptr<engine::Scene> scene;
    AnalyticsConsent* consent = nullptr;
    engine::SceneObject* question = nullptr;

    void Start(const std::string& host) {
        scene = std::make_unique<engine::Scene>(dev.Get());
        auto& o = scene->CreateObject("Privacy");
        consent = &o.AddComponent<AnalyticsConsent>();
        consent->analytics = &analytics;
        consent->host = host;
        question = &scene->CreateObject("ConsentQuestion");
        consent->question = question;
        consent->questionText = &scene->CreateObject("ConsentText", question).AddComponent<engine::UIText>();
        consent->stateText = &scene->CreateObject("State").AddComponent<engine::UIText>();
        scene->Step(1.0 / 60);
    }
};

TEST_F(ConsentTest, AskedOnceWhenThereIsAUrlAndNothingIsSentWithoutAYes) {
    struct Case {
        const char* host;
        int stored;  // -1: never answered
        bool asked;
        bool sending;
    };
    const Case cases[] = {
        {"", -1, false, false},  // no analytics URL: nothing to ask, nothing is ever sent
        {"", 1, false, false},
        {"stats.example.org", -1, true, false},  // first start: asked, held back meanwhile
        {"stats.example.org", 0, false, false},
        {"stats.example.org", 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " " + std::to_string(c.stored));
        dev.prefs.values.clear();
        if (c.stored >= 0) dev.prefs.SetInt(AnalyticsConsent::kConsentKey, c.stored);
        analytics.sending = true;
        Start(c.host);
        EXPECT_EQ(question->ActiveSelf(), c.asked);
        EXPECT_EQ(consent->Sending(), c.sending);
        EXPECT_EQ(analytics.sending, c.sending);
        if (c.asked) {
            EXPECT_EQ(consent->questionText->text, "Send anonymous usage counts to stats.example.org?");
        }
    }
}

TEST_F(ConsentTest, TheAnswerIsKeptAndTheSwitchChangesIt) {
    Start("stats.example.org");
    ASSERT_TRUE(question->ActiveSelf());
    consent->Answer(false);
    EXPECT_FALSE(question->ActiveSelf());
    EXPECT_EQ(dev.prefs.GetInt(AnalyticsConsent::kConsentKey, -1), 0);
    EXPECT_FALSE(analytics.sending);
    EXPECT_EQ(consent->stateText->text, "Usage counts: not sent");

    Start("stats.example.org");  // the next start does not ask again
    EXPECT_FALSE(question->ActiveSelf());
    consent->Flip();
    EXPECT_TRUE(analytics.sending);
    EXPECT_EQ(dev.prefs.GetInt(AnalyticsConsent::kConsentKey, -1), 1);
    EXPECT_EQ(consent->stateText->text, "Usage counts: sent");
    consent->Flip();
    EXPECT_FALSE(analytics.sending);
    EXPECT_EQ(dev.prefs.GetInt(AnalyticsConsent::kConsentKey, -1), 0);
}

using PrivacyPanel = GameSceneFixture;

TEST_F(PrivacyPanel, PrivacyOpensThePanelThatSaysWhatIsKeptAndThatNothingIsSent) {
    EXPECT_FALSE(Shown("PrivacyPanel"));
    EXPECT_EQ(Tap("PrivacyButton"), "ui:PrivacyButton");
    ASSERT_TRUE(Shown("PrivacyPanel"));
    EXPECT_TRUE(dev.links.opened.empty());
    const std::string& text = Obj("PrivacyText").GetComponent<engine::UIText>()->text;
    EXPECT_NE(text.find("Kept on this computer"), std::string::npos);
    EXPECT_NE(text.find("Sent: nothing. No server is set for this game."), std::string::npos);
    // Without an analytics URL there is nothing to switch off.
    EXPECT_FALSE(Shown("UsageCountsButton"));
    // The panel takes the taps meant for the screen below until it is closed.
    EXPECT_EQ(Tap("PlayButton").rfind("ui:Privacy", 0), 0u);
    Tap("PrivacyCloseButton");
    EXPECT_FALSE(Shown("PrivacyPanel"));
}

}  // namespace
}  // namespace ludo::test
