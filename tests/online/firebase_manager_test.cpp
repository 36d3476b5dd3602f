// The services component on the real game scene: start-up, remote settings, the update prompt,
// analytics, push messages and the scene-loaded hook.
#include <gtest/gtest.h>

#include <thread>

#include "online/services_fixture.hpp"

namespace ludo::test {
namespace {

using Lines = std::vector<std::string>;

TEST_F(ServicesFixture, StartsInOrderWithTheDefaultsAndOnTheDefaultsShowsNothing) {
    auto run = NewRun();
    // Left on by the scene, hidden by the component when it is created.
    run->Obj("UpdatePanel").SetActive(true);
    run->Settle();
    FirebaseManager& f = run->Firebase();
    // The running app's version is 1.4, the same as the android_version default below, so a run
    // that only has the defaults has no newer version to offer.
    EXPECT_DOUBLE_EQ(f.APP_VERSION_VALUE, 1.4);
    EXPECT_TRUE(run->analytics.collecting);
    // Comparing the whole vector checks two things at once: exactly one fetch was made, and it
    // asked for a cache age of zero seconds, so stored values are not accepted in place of fresh
    // ones.
    EXPECT_EQ(run->config.fetches, std::vector<std::chrono::seconds>{std::chrono::seconds(0)});
    // One handler of each kind: a second subscription would log every message twice.
    EXPECT_EQ(run->messaging.MessageHandlers(), 1);
    EXPECT_EQ(run->messaging.TokenHandlers(), 1);

    // The explicit types matter as much as the values: the version is a double, the statuses are
    // 64-bit integers and the rest are strings.
    const ConfigDefaults expected{{"android_version", 1.4},
                                  {"android_note", std::string("Updated version with bug fix")},
                                  {"ads_status", std::int64_t{0}},
                                  {"zorvikgames_status", std::int64_t{0}},
                                  {"zorvikgames_version", std::int64_t{0}},
                                  {"force_update_status", std::int64_t{0}},
                                  {"android_admob_banner", std::string("ca-app-pub-3940256099942544/2934735716")},
                                  {"android_admob_interstitial", std::string("ca-app-pub-3940256099942544/4411468910")},
                                  {"android_admob_app", std::string(LUDO_AD_APP_ID)}};
    EXPECT_EQ(run->config.defaults, expected);

    // The panel and advertising decisions must come after the fetch has completed, since both read
    // the fetched settings. No update dialog line is expected between them.
    EXPECT_TRUE(InOrder({"Scene Changed => Game", "Enabling data collection.", "RemoteConfig configured and ready!",
                         "Fetching data...", "Fetch completed successfully!", "Velto status = FALSE",
                         "Ad show status = FALSE"}));
    EXPECT_FALSE(run->Shown("UpdatePanel"));
    EXPECT_FALSE(run->Shown("GamePromoPanel"));
    EXPECT_FALSE(run->Shown("ZorvikGamesButton"));
    // With ads_status at 0 the ad library is not even initialized, and with zorvikgames_status at
    // 0 the database is not read.
    EXPECT_TRUE(run->ads.initialized.empty());
    EXPECT_EQ(run->database.reads, 0);
}

TEST_F(ServicesFixture, EveryCanvasOrderIsTwentyOnceTheSceneHasLoaded) {
    auto run = NewRun();
    // Taken before the scene begins, so the checks below look at the same canvas that start-up
    // changes.
    engine::Canvas* canvas = run->Firebase().promoUICanvas;
    run->scene->Begin();  // Awake sets 2, the load notification right after sets 20
    EXPECT_EQ(canvas->sortingOrder, 20);
    EXPECT_EQ(canvas->worldCamera, engine::MainCamera(*run->scene));
    // Needed beside the line above, which would also pass if both cameras were null.
    EXPECT_NE(canvas->worldCamera, nullptr);
    EXPECT_EQ(log.Count("Scene Changed => Game"), 1);
}

// One remote configuration and the prompt expected from it. The app's own version is 1.4 in all
// cases.
struct PromptCase {
    const char* name;
    double remoteVersion;
    std::int64_t force;
    // nullptr leaves android_note out of the remote values, so the default note is shown; an empty
    // string is a real remote value and replaces the default with nothing.
    const char* note;
    const char* line;  // nullptr: no prompt
    // Whether the dismiss button is expected; it is only checked when a prompt is expected.
    bool dismiss;
};
// GoogleTest finds this by argument lookup and prints the case's name in failure messages instead
// of the bytes of the struct.
void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

class UpdatePromptTest : public ServicesFixture, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(UpdatePromptTest, ShowsThePromptOnlyForANewerVersionAndAForceStatusOfZeroOrOne) {
    const PromptCase& c = GetParam();
    auto run = NewRun();
    // The panel and advertising statuses are left out on purpose: they keep their default of 0,
    // which is why the last check expects FALSE for both.
    run->config.remote = {{"android_version", c.remoteVersion}, {"force_update_status", c.force}};
    if (c.note) run->config.remote["android_note"] = std::string(c.note);
    run->Settle();
    EXPECT_EQ(run->Shown("UpdatePanel"), c.line != nullptr);
    // Adding the two counts rules out both dialogs being logged in one run; the check on c.line
    // below then tells which one it was.
    EXPECT_EQ(log.Count("Show force update dialog") + log.Count("Show normal update dialog"), c.line ? 1 : 0);
    if (c.line) {
        EXPECT_EQ(log.Count(c.line), 1);
        EXPECT_EQ(run->Shown("DismissButton"), c.dismiss);
        // The note is appended as it stands, so the EmptyNote case expects the sentence to end in
        // its trailing space.
        EXPECT_EQ(run->Obj("UpdateMessage").GetComponent<engine::UIText>()->text,
                  std::string("New version is available with ") + (c.note ? c.note : "Updated version with bug fix"));
    }
    // Both decisions after the prompt run whatever it did.
    EXPECT_TRUE(InOrder({"Velto status = FALSE", "Ad show status = FALSE"}));
}

// Older pairs version 1.3 with force status 1 to show that forcing does not override the version
// check. The statuses 2 and -1 come with version 2.0, so only the status can be what holds the
// prompt back. 1.41 is just above 1.4 and must already prompt.
INSTANTIATE_TEST_SUITE_P(
    Versions, UpdatePromptTest,
    ::testing::Values(PromptCase{"Equal", 1.4, 0, nullptr, nullptr, false},
                      PromptCase{"Older", 1.3, 1, nullptr, nullptr, false},
                      PromptCase{"NormalWithDismiss", 1.5, 0, "faster dice", "Show normal update dialog", true},
                      PromptCase{"ForcedWithoutDismiss", 1.5, 1, "faster dice", "Show force update dialog", false},
                      PromptCase{"ForceTwoMeansNoPrompt", 2.0, 2, nullptr, nullptr, false},
                      PromptCase{"ForceMinusOneMeansNoPrompt", 2.0, -1, nullptr, nullptr, false},
                      PromptCase{"EmptyNote", 1.41, 0, "", "Show normal update dialog", true},
                      PromptCase{"DefaultNote", 9.9, 0, nullptr, "Show normal update dialog", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServicesFixture, AVersionTextThatIsNotAPlainNumberNeverPromptsByItself) {
    auto run = NewRun();
    // Set before the first frames so that start-up reads it. If the text ended up as 0, the
    // default android_version of 1.4 would count as newer and the prompt would appear with no
    // remote value at all.
    run->Firebase().appVersionText = "1.4.2";
    run->Settle();
    EXPECT_DOUBLE_EQ(run->Firebase().APP_VERSION_VALUE, 1.4);
    EXPECT_FALSE(run->Shown("UpdatePanel"));
}

TEST_F(ServicesFixture, UpdateSendsItsEventBeforeTheStorePageAndKeepsThePromptWhileDismissHidesItFirst) {
    auto run = NewRun();
    // force_update_status is not given and stays 0, so this is the normal prompt, the one that has
    // a dismiss button to tap later.
    run->config.remote = {{"android_version", 2.0}};
    run->Settle();
    ASSERT_TRUE(run->Shown("UpdatePanel"));
    // Tap returns what the touch actually reached, so this also fails if something else covers the
    // button.
    EXPECT_EQ(run->Tap("UpdateButton"), "ui:UpdateButton");
    EXPECT_EQ(run->analytics.events, Lines{"ButtonClick_UpdateGameButton"});
    EXPECT_EQ(run->dev.links.opened, Lines{LUDO_RATE_URL});
    EXPECT_TRUE(run->Shown("UpdatePanel"));
    // A tap beside the dialog reaches nothing under the prompt.
    EXPECT_EQ(run->scene->Tap({240, 20}), "ui:UpdatePanel");
    EXPECT_EQ(run->Tap("DismissButton"), "ui:DismissButton");
    EXPECT_FALSE(run->Shown("UpdatePanel"));
    EXPECT_EQ(run->analytics.events.back(), "ButtonClick_CancleUpdateGameButton");
    // One entry for showing the prompt and one for dismissing it; the tap on the update button in
    // between must add none.
    EXPECT_EQ(run->analytics.promptShown, (std::vector<bool>{true, false}));
    EXPECT_TRUE(InOrder({"LOG_EVENT = ButtonClick_UpdateGameButton", "LOG_EVENT = ButtonClick_CancleUpdateGameButton"}));
}

TEST_F(ServicesFixture, AnyStatusOtherThanZeroSwitchesThePanelAndAdvertisingOnInThatOrder) {
    auto run = NewRun();
    // 5 and -1 show that the test is "not zero": a check for exactly 1 would miss both, and a
    // check for more than 0 would miss the panel's.
    run->config.remote = {{"ads_status", std::int64_t{5}},
                          {"zorvikgames_status", std::int64_t{-1}},
                          {"android_admob_app", std::string("app~1")},
                          {"android_admob_banner", std::string("banner/2")},
                          {"android_admob_interstitial", std::string("inter/3")}};
    run->Settle();
    // The panel starts loading before the advertising decision is logged. The ad line joins labels
    // and values without separators, so the expected text has to match that form exactly.
    EXPECT_TRUE(InOrder({"Velto status = TRUE", "Load from server, local data not found",
                         "Ad show status = TRUEAPP=>app~1BANNER=>banner/2INTERSTITIAL=>inter/3", "initializing admob"}));
    EXPECT_EQ(run->ads.initialized, Lines{"app~1"});
    EXPECT_EQ(run->Ads().APP_ID, "app~1");
    EXPECT_EQ(run->database.reads, 1);
}

// The client's fetch information and the task's result are set separately, because they can
// disagree: a throttled fetch reports Failure while its task still ends normally.
struct FetchCase {
    const char* name;
    LastFetchStatus status;
    FetchFailureReason reason;
    TaskResult result;
    Lines lines;
    // True when the task ended normally and the settings were read, whether those were fresh
    // values or the defaults.
    bool applied;
};
void PrintTo(const FetchCase& c, std::ostream* os) { *os << c.name; }

class FetchOutcomeTest : public ServicesFixture, public ::testing::WithParamInterface<FetchCase> {};

TEST_P(FetchOutcomeTest, LogsTheOutcomeAndAppliesTheSettingsOnlyAfterANormalEnd) {
    const FetchCase& c = GetParam();
    auto run = NewRun();
    // Both values differ visibly from the defaults: fresh settings give a prompt and start
    // advertising, the defaults give neither.
    run->config.remote = {{"ads_status", std::int64_t{1}}, {"android_version", 3.0}};
    run->config.info.lastFetchStatus = c.status;
    run->config.info.lastFetchFailureReason = c.reason;
    run->config.info.throttledEndTime = std::chrono::system_clock::from_time_t(1798060500);  // 2026-12-23 21:15:00 UTC
    run->config.result = c.result;
    run->Settle();
    EXPECT_TRUE(InOrder(c.lines));
    // Activation follows the reported fetch status and not the task's result, so the throttled and
    // pending cases end normally without activating anything.
    EXPECT_EQ(run->config.activations, c.status == LastFetchStatus::Success ? 1 : 0);
    EXPECT_EQ(log.Count("Fetch completed successfully!"), c.applied ? 1 : 0);
    // Fresh values only come with a successful fetch; without them the defaults hold.
    const bool fresh = c.applied && c.status == LastFetchStatus::Success;
    EXPECT_EQ(run->Shown("UpdatePanel"), fresh);
    EXPECT_EQ(run->ads.initialized.size(), fresh ? 1u : 0u);
    // Logged only when the defaults were applied. Fresh values log TRUE instead, and a failed or
    // cancelled fetch never gets as far as the advertising decision.
    EXPECT_EQ(log.Count("Ad show status = FALSE"), c.applied && !fresh ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, FetchOutcomeTest,
    ::testing::Values(
        FetchCase{"Success", LastFetchStatus::Success, FetchFailureReason::Invalid, TaskResult::Done(),
                  {"Fetch completed successfully!", "Show normal update dialog"}, true},
        FetchCase{"Throttled", LastFetchStatus::Failure, FetchFailureReason::Throttled, TaskResult::Done(),
                  {"Fetch throttled until 2026-12-23 21:15:00", "Fetch completed successfully!"}, true},
        FetchCase{"Pending", LastFetchStatus::Pending, FetchFailureReason::Invalid, TaskResult::Done(),
                  {"Latest Fetch call still pending.", "Fetch completed successfully!"}, true},
        FetchCase{"InvalidSaysNothing", LastFetchStatus::Failure, FetchFailureReason::Invalid, TaskResult::Done(),
                  {"Fetch completed successfully!"}, true},
        FetchCase{"Failed", LastFetchStatus::Failure, FetchFailureReason::Error, TaskResult::Fail("503"),
                  {"Fetch failed for unknown reason", "Fetch encountered an error."}, false},
        FetchCase{"Cancelled", LastFetchStatus::Failure, FetchFailureReason::Error, TaskResult::Cancel(),
                  {"Fetch failed for unknown reason", "Fetch canceled."}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServicesFixture, PrerequisitesFixedLaterStillStartTheServices) {
    auto run = NewRun();
    // The first check finds the prerequisites missing; the one after the fix finds them available.
    run->prerequisites.checks = {DependencyStatus::UnavailableMissing, DependencyStatus::Available};
    run->Settle();
    EXPECT_EQ(run->prerequisites.fixes, 1);
    EXPECT_EQ(run->Firebase().dependencyStatus, DependencyStatus::Available);
    EXPECT_EQ(run->config.fetches.size(), 1u);
    // Reaching this line once shows that start-up ran to its end, and did so a single time despite
    // the two checks.
    EXPECT_EQ(log.Count("Ad show status = FALSE"), 1);
}

TEST_F(ServicesFixture, PrerequisitesStillUnusableAfterTheFixLeaveEveryServiceOffButAnalytics) {
    auto run = NewRun();
    run->prerequisites.checks = {DependencyStatus::UnavailableMissing};
    // These values would prompt and start advertising if they were fetched, so a hidden panel
    // means more here than it would with the defaults.
    run->config.remote = {{"ads_status", std::int64_t{1}}, {"android_version", 3.0}};
    run->Settle();
    EXPECT_EQ(log.Count(std::string("Could not resolve all Firebase dependencies: ") +
                        DependencyStatusName(DependencyStatus::UnavailableMissing)),
              1);
    EXPECT_TRUE(run->config.defaults.empty());
    EXPECT_TRUE(run->config.fetches.empty());
    EXPECT_EQ(run->messaging.MessageHandlers(), 0);
    EXPECT_FALSE(run->Shown("UpdatePanel"));
    // Events do not depend on the prerequisites: this one is both sent and logged although the
    // check failed.
    run->Firebase().SendCustomAnalyticsEvent("LUDO_GameWin");
    EXPECT_EQ(run->analytics.events, Lines{"LUDO_GameWin"});
    EXPECT_EQ(log.Count("LOG_EVENT = LUDO_GameWin"), 1);
}

TEST_F(ServicesFixture, CompletionsFromAnotherThreadRunOnlyInAFrameStep) {
    auto run = NewRun();
    // Without a configuration client, start-up passes without a fetch of its own; the pointer is
    // put back once those frames are over, so the only fetch is the one posted below.
    run->Firebase().remoteConfig = nullptr;  // fetch by hand below
    run->Settle(2);
    run->Firebase().remoteConfig = &run->config;
    run->config.remote = {{"android_version", 2.0}};
    // This thread runs the frames, so it is the one the posted work has to run on.
    const auto mainThread = std::this_thread::get_id();
    std::thread::id ranOn;
    std::thread worker([&] {
        run->dev.mainThread.Post([&] {
            ranOn = std::this_thread::get_id();
            run->Firebase().FetchData();
        });
    });
    // Joining first makes sure the work is queued before the checks, and that the worker is gone
    // before ranOn is read.
    worker.join();
    // The work is only queued so far: no frame has run since it was posted, so nothing may have
    // changed on screen.
    EXPECT_FALSE(run->Shown("UpdatePanel"));
    run->Settle(3);
    EXPECT_EQ(ranOn, mainThread);
    EXPECT_TRUE(run->Shown("UpdatePanel"));
}

struct MessageCase {
    const char* name;
    PushMessage message;
    Lines lines;
};
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class PushMessageTest : public ServicesFixture, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(PushMessageTest, LogsEachPartOfAMessageOnItsOwnLine) {
    auto run = NewRun();
    run->Settle();
    // Drops the start-up lines, so that the whole log can be compared with the expected lines and
    // any extra line fails the test.
    log.Clear();
    run->messaging.Deliver(GetParam().message);
    EXPECT_EQ(log.Lines(), GetParam().lines);
}

// A part that is absent or empty gives no line at all, not even its label. In DataOnly the level
// is written first but bonus is expected first: the data comes out in key order.
INSTANTIATE_TEST_SUITE_P(
    Messages, PushMessageTest,
    ::testing::Values(
        MessageCase{"DataOnly", PushMessage{std::nullopt, "", {{"level", "7"}, {"bonus", "dice"}}},
                    {"Received a new message", "data:", "  bonus: dice", "  level: 7"}},
        MessageCase{"NotificationOnly", PushMessage{PushNotification{"New board", "Try it"}, "", {}},
                    {"Received a new message", "title: New board", "body: Try it"}},
        MessageCase{"Everything", PushMessage{PushNotification{"T", "B"}, "/topics/all", {{"k", "v"}}},
                    {"Received a new message", "title: T", "body: B", "from: /topics/all", "data:", "  k: v"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServicesFixture, TheRegistrationTokenIsNeverWrittenToTheLogAndHandlersGoWithTheComponent) {
    auto run = NewRun();
    run->Settle();
    log.Clear();
    run->messaging.DeliverToken("secret-token-123");
    // The arrival of a token is logged, once. Without this check the loop below would pass on an
    // empty log and prove nothing.
    ASSERT_EQ(log.Lines().size(), 1u);
    for (const auto& line : log.Lines()) EXPECT_EQ(line.find("secret-token-123"), std::string::npos);
    // Handlers left behind would be called on a destroyed component at the next message, so
    // destroying it has to remove both.
    run->scene->Destroy(run->Obj("Services"));
    EXPECT_EQ(run->messaging.MessageHandlers(), 0);
    EXPECT_EQ(run->messaging.TokenHandlers(), 0);
}

}  // namespace
}  // namespace ludo::test
