// The http forms against an in-process server on loopback: answers, failures, time-outs, dropped
// connections, malformed and over-large bodies, and a prompt end when a client goes mid-request.
#include "http_clients_fixture.hpp"

#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "online/clients/forms.hpp"

namespace ludo::test {
namespace {

using HttpFormsTest = HttpClientsTest;

// One server answer and what must come of it: the status is the task's result, while lastFetch and
// reason are what the client reports about itself afterwards.
struct FetchCase {
    const char* what;
    Behaviour answer;
    TaskStatus status;
    LastFetchStatus lastFetch;
    // Compared only when the fetch failed, so the value in the successful rows has no effect.
    FetchFailureReason reason;
    std::int64_t adsStatus;  // read after activating what was fetched
};

TEST_F(HttpFormsTest, RemoteConfigurationFetchesEndAsTheServerAnswers) {
    // The over-large body is valid JSON of a little over 2 MiB, so only its size can be the reason
    // to refuse it. The dropped answer carries ads_status 1, which would show up as 1 if a partial
    // body were used. The silent one waits 3 s against the fixture's read time-out of 0.5 s.
    const FetchCase cases[] = {
        {"values", {200, R"({"ads_status":1,"android_version":"9.9"})"}, TaskStatus::Completed, LastFetchStatus::Success,
         FetchFailureReason::Invalid, 1},
        {"empty object", {200, "{}"}, TaskStatus::Completed, LastFetchStatus::Success, FetchFailureReason::Invalid, 0},
        {"server error", {503, "busy"}, TaskStatus::Faulted, LastFetchStatus::Failure, FetchFailureReason::Error, 0},
        {"not found", {404, ""}, TaskStatus::Faulted, LastFetchStatus::Failure, FetchFailureReason::Error, 0},
        {"throttled", {429, "", "text/plain", 0, false, {{"Retry-After", "120"}}}, TaskStatus::Faulted,
         LastFetchStatus::Failure, FetchFailureReason::Throttled, 0},
        {"malformed", {200, R"({"ads_status":)"}, TaskStatus::Faulted, LastFetchStatus::Failure, FetchFailureReason::Error, 0},
        {"not flat", {200, R"({"ads_status":[1]})"}, TaskStatus::Faulted, LastFetchStatus::Failure, FetchFailureReason::Error, 0},
        {"over-large", {200, "{\"k\":\"" + std::string(2 << 20, 'x') + "\"}"}, TaskStatus::Faulted, LastFetchStatus::Failure,
         FetchFailureReason::Error, 0},
        {"dropped", {200, R"({"ads_status":1,"padding":"................"})", "application/json", 0, true},
         TaskStatus::Faulted, LastFetchStatus::Failure, FetchFailureReason::Error, 0},
        {"silent past the read time-out", {200, R"({"ads_status":1})", "application/json", 3}, TaskStatus::Faulted,
         LastFetchStatus::Failure, FetchFailureReason::Error, 0},
    };
    int n = 0;
    for (const FetchCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A path of its own for each case keeps the answers of earlier cases out of this one.
        const std::string path = "/rc" + std::to_string(n++);
        server.On(path, c.answer);
        settings.remoteConfigUrl = server.Url(path);
        auto rc = clients::MakeHttpRemoteConfig(settings, context);
        // This default is what a failed fetch must leave in place, hence the 0 in all failing
        // rows.
        rc->SetDefaults({{"ads_status", std::int64_t{0}}});
        std::optional<TaskResult> result;
        // Taken before the request, to give the lower bound for the throttle's end.
        const auto before = std::chrono::system_clock::now();
        rc->FetchAsync(std::chrono::seconds(0), [&](TaskResult r) { result = r; });
        // Has to be an ASSERT: the result is dereferenced on the next line and is empty until the
        // callback has run.
        ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
        EXPECT_EQ(result->status, c.status) << result->error;
        const ConfigInfo info = rc->Info();
        EXPECT_EQ(info.lastFetchStatus, c.lastFetch);
        if (c.lastFetch == LastFetchStatus::Failure) {
            EXPECT_EQ(info.lastFetchFailureReason, c.reason);
        }
        if (c.reason == FetchFailureReason::Throttled) {
            // Retry-After counts from the moment the client handles the answer, which lies between
            // the two clock readings. The end must therefore fall between the earlier reading plus
            // 120 s and the later one plus 120 s.
            EXPECT_GE(info.throttledEndTime, before + std::chrono::seconds(120));
            EXPECT_LE(info.throttledEndTime, std::chrono::system_clock::now() + std::chrono::seconds(120));
        }
        // Fetched values count only once activated. After a failure this is skipped, and the read
        // below gives the default.
        if (result->IsCompleted()) rc->ActivateFetched();
        EXPECT_EQ(rc->GetLong("ads_status"), c.adsStatus);
    }
}

// Adds nothing to the fixture; it gives the database tests a suite name of their own.
class HttpDatabaseTest : public HttpFormsTest {};

TEST_F(HttpDatabaseTest, TheRootIsReadAndReplacedThroughTheRestForm) {
    const std::string record = R"({"adVersion":2,"zorvikgames":[]})";
    // The client is given the base address without this ending; in the REST form the root is read
    // and written at the base plus "/.json".
    server.On("/ludo-db/.json", {200, record});
    settings.databaseUrl = server.Url("/ludo-db");
    auto db = clients::MakeHttpDatabase(settings, context);
    auto [r, snap] = Read(*db);
    EXPECT_TRUE(r.IsCompleted());
    EXPECT_TRUE(snap.exists);
    // The text must come back unchanged, not parsed and written out again.
    EXPECT_EQ(snap.rawJson, record);

    std::optional<TaskResult> written;
    db->WriteRootRawJson(R"({"adVersion":3})", [&](TaskResult w) { written = w; });
    ASSERT_TRUE(RunUntil([&] { return written.has_value(); }));
    EXPECT_TRUE(written->IsCompleted());
    const auto requests = server.Requests();
    // Guards the index below: the first request is the read above, the second is the write.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].method, "PUT");
    EXPECT_EQ(requests[1].body, R"({"adVersion":3})");
}

TEST_F(HttpDatabaseTest, AFailedReadGivesAnEmptySnapshotAndOneLogLine) {
    // Each row fails for one reason only. The 500 answer has a valid body, so the status alone
    // must fail it; the over-large one is an array of blanks, valid JSON that only its size rules
    // out.
    const std::pair<const char*, Behaviour> cases[] = {
        {"server error", {500, "{}"}},
        {"malformed", {200, R"({"adVersion":)"}},
        {"dropped", {200, R"({"adVersion":2,"zorvikgames":[]})", "application/json", 0, true}},
        {"over-large", {200, "[" + std::string(2 << 20, ' ') + "]"}},
        {"silent", {200, "{}", "application/json", 3}},
    };
    int n = 0;
    for (const auto& [what, answer] : cases) {
        SCOPED_TRACE(what);
        const std::string base = "/db" + std::to_string(n++);
        server.On(base + "/.json", answer);
        settings.databaseUrl = server.Url(base);
        auto db = clients::MakeHttpDatabase(settings, context);
        // A new capture for each case, so a line logged by an earlier one cannot satisfy the
        // check.
        engine::LogCapture log;
        auto [r, snap] = Read(*db);
        EXPECT_TRUE(r.IsFaulted());
        EXPECT_FALSE(snap.exists);
        EXPECT_TRUE(snap.rawJson.empty());
        EXPECT_TRUE(log.Contains("Database not read"));
    }
}

TEST_F(HttpDatabaseTest, ANothingRootIsAnEmptyDatabase) {
    // A JSON null is how the service reports a root with no data: the read succeeds, but the
    // snapshot does not exist.
    server.On("/db/.json", {200, "null"});
    // The base ends in a slash here, unlike in the first test. The client must still ask for
    // "/db/.json" and not double the slash.
    settings.databaseUrl = server.Url("/db/");
    auto db = clients::MakeHttpDatabase(settings, context);
    auto [r, snap] = Read(*db);
    EXPECT_TRUE(r.IsCompleted());
    EXPECT_FALSE(snap.exists);
}

// Quitting while a request waits on a silent server ends at once: each client's destructor cuts
// its connection instead of waiting out the server or the read time-out, and no callback runs.
TEST_F(HttpFormsTest, ADestroyedClientCutsItsRequestInFlightShort) {
    // The clients extend the shared base address differently, so each path they may ask for needs
    // its own silent answer, held back for 60 s.
    server.On("/silent", {200, "{}", "application/json", 60});
    server.On("/silent/.json", {200, "{}", "application/json", 60});
    server.On("/silent/interstitial", {200, "{}", "application/json", 60});
    // Raised far above the 5 s allowed below, so that a client which merely waited for its
    // time-out would fail.
    settings.readTimeoutSeconds = 30;
    settings.remoteConfigUrl = settings.databaseUrl = settings.analyticsUrl = settings.adsUrl = server.Url("/silent");
    bool ran = false;
    engine::Scene scene;  // for the ad client to draw in
    context.scene = &scene;
    struct Case {
        const char* what;
        std::function<std::shared_ptr<void>()> start;  // makes a client and starts a request
    } cases[] = {
        {"remote configuration",
         [&]() -> std::shared_ptr<void> {
             // A shared_ptr<void> made from this one keeps its deleter, so resetting it in the
             // loop runs the client's real destructor.
             std::shared_ptr<IRemoteConfigClient> rc = clients::MakeHttpRemoteConfig(settings, context);
             rc->FetchAsync(std::chrono::seconds(0), [&](TaskResult) { ran = true; });
             return rc;
         }},
        {"database",
         [&]() -> std::shared_ptr<void> {
             std::shared_ptr<IDatabaseClient> db = clients::MakeHttpDatabase(settings, context);
             db->ReadRootOnce([&](TaskResult, DataSnapshot) { ran = true; });
             return db;
         }},
        {"analytics",
         [&]() -> std::shared_ptr<void> {
             std::shared_ptr<IAnalyticsClient> a = clients::MakeQueuedAnalytics(settings, context);
             // An event has no callback, so this case can only show that the destructor returns in
             // time.
             a->LogEvent("waiting");
             return a;
         }},
        {"picture",
         [&]() -> std::shared_ptr<void> {
             std::shared_ptr<IImageDownloader> i = clients::MakeHttpImages(settings, context);
             i->Download(server.Url("/silent"), [&](std::optional<engine::Image>) { ran = true; });
             return i;
         }},
        {"ad creative",
         [&]() -> std::shared_ptr<void> {
             auto ads = clients::MakeHttpAds(settings, context);
             std::shared_ptr<IInterstitialAd> ad = ads->CreateInterstitial("unit");
             // Loading and failing both set the flag, since neither may be reported once the
             // client is gone.
             ad->OnAdLoaded.Subscribe([&] { ran = true; });
             ad->OnAdFailedToLoad.Subscribe([&](const std::string&) { ran = true; });
             ad->LoadAd({});
             // Keeps the ad and the client that made it alive together. A pair destroys its second
             // member first, so the ad goes before its client.
             return std::shared_ptr<void>(new std::pair(std::move(ads), ad));
         }},
    };
    // The server's request list grows over all cases, so the count to wait for rises by one with
    // each.
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto client = c.start();
        ++expected;
        // The request must have reached the server before the client is destroyed; otherwise the
        // test might only cancel one that was never sent.
        ASSERT_TRUE(RunUntil([&] { return static_cast<int>(server.Requests().size()) == expected; }));
        const auto start = std::chrono::steady_clock::now();
        client.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        // Runs whatever was still queued for the main thread, so a callback posted during
        // destruction would be caught by the check below.
        mainThread.Drain();
        EXPECT_FALSE(ran);
    }
}

}  // namespace
}  // namespace ludo::test
