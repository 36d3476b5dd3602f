// The local forms on a temporary backend folder: remote configuration, database, prerequisites,
// images and the hand-over of every completion to the main thread.
#include <thread>

#include "clients_fixture.hpp"
#include "engine/log.hpp"
#include "online/clients/forms.hpp"

namespace ludo::test {
namespace {

using clients::MakeLocalDatabase;
using clients::MakeLocalRemoteConfig;

// The defaults hold one double, one string and one 64-bit integer, so each typed getter has a
// default to read. The std::string and std::int64_t are spelled out so that the stored type does
// not hang on how a bare literal converts.
const ConfigDefaults kDefaults = {
    {"android_version", 1.0},
    {"android_note", std::string("Updated version with bug fix")},
    {"ads_status", std::int64_t{0}},
};

class LocalRemoteConfigTest : public ClientsTest {
protected:
    // Fetches, activates on success, and returns how the fetch ended.
    TaskResult FetchAndActivate(IRemoteConfigClient& rc) {
        // Stays empty until the callback has run, so a missing answer can be told from a failed
        // one. The callback below writes to this local by reference, so it has to run before the
        // function returns.
        std::optional<TaskResult> result;
        // An expiry of zero asks for a new read even right after a fetch.
        // ACacheExpiryReusesTheLastFetch relies on this for its last step.
        rc.FetchAsync(std::chrono::seconds(0), [&](TaskResult r) { result = r; });
        EXPECT_TRUE(RunUntil([&] { return result.has_value(); }));
        if (result && result->IsCompleted()) rc.ActivateFetched();
        // When no answer came, the expectation above has already marked the test as failed. The
        // made-up failed result only lets the caller go on without reading an empty optional.
        return result.value_or(TaskResult::Fail("no answer"));
    }
};

TEST_F(LocalRemoteConfigTest, MissingFileEndsNormallyAndTheDefaultsHold) {
    auto rc = MakeLocalRemoteConfig(settings, context);
    rc->SetDefaults(kDefaults);
    // An absent file is a normal end with status Success, unlike an empty file, which
    // MalformedFilesFailTheFetch expects to fail.
    EXPECT_TRUE(FetchAndActivate(*rc).IsCompleted());
    EXPECT_EQ(rc->Info().lastFetchStatus, LastFetchStatus::Success);
    EXPECT_DOUBLE_EQ(rc->GetDouble("android_version"), 1.0);
    EXPECT_EQ(rc->GetString("android_note"), "Updated version with bug fix");
    EXPECT_EQ(rc->GetLong("ads_status"), 0);
    // A key with neither a fetched value nor a default reads as the zero value of the type asked
    // for: 0 here, the empty string below.
    EXPECT_EQ(rc->GetLong("no_such_key"), 0);
    EXPECT_EQ(rc->GetString("no_such_key"), "");
}

TEST_F(LocalRemoteConfigTest, FetchedValuesWaitForActivationThenWin) {
    WriteBackend("remote_config.json", R"({"ads_status":1,"android_version":9.9,"android_note":"","zorvikgames_status":-1})");
    auto rc = MakeLocalRemoteConfig(settings, context);
    rc->SetDefaults(kDefaults);
    std::optional<TaskResult> result;
    rc->FetchAsync(std::chrono::seconds(0), [&](TaskResult r) { result = r; });
    ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
    // The fetch has read ads_status 1 from the file, but reads still give the default 0: fetched
    // values are kept aside until ActivateFetched puts them in force.
    EXPECT_EQ(rc->GetLong("ads_status"), 0) << "not active before activation";
    EXPECT_TRUE(rc->ActivateFetched());
    // The return value says whether new values came into force. No fetch lies between the two
    // calls, so the second has nothing to take over.
    EXPECT_FALSE(rc->ActivateFetched()) << "nothing new the second time";
    EXPECT_EQ(rc->GetLong("ads_status"), 1);
    EXPECT_DOUBLE_EQ(rc->GetDouble("android_version"), 9.9);
    // An empty fetched string is a value like any other and hides the default text; it does not
    // count as missing.
    EXPECT_EQ(rc->GetString("android_note"), "");
    // This key has no entry in kDefaults, so its value comes from the file alone.
    EXPECT_EQ(rc->GetLong("zorvikgames_status"), -1);
}

// How a fetched value reads as each type; a value that does not convert reads the default.
TEST_F(LocalRemoteConfigTest, TypedReadsConvertOrFallBackToTheDefault) {
    WriteBackend("remote_config.json",
                 R"({"i":5,"d":1.5,"s":"2.25","t":true,"word":"abc","big":1e300,"whole":3.0,"neg":"-7"})");
    auto rc = MakeLocalRemoteConfig(settings, context);
    // Only two keys get a default, each of a type other than the fetched value. That makes a
    // fall-back visible: 42 can only come from the default of "d", and 7.5 only from that of
    // "word".
    rc->SetDefaults({{"d", std::int64_t{42}}, {"word", 7.5}});
    ASSERT_TRUE(FetchAndActivate(*rc).IsCompleted());
    struct Case {
        const char* key;
        double asDouble;
        std::int64_t asLong;
        const char* asString;
    };
    // Reading 1.5 as a whole number does not convert, so "d" gives its default 42. The text "2.25"
    // has no whole-number reading and no default, so it gives 0. For "word" even the default 7.5
    // is not whole, which again leaves 0. 1e300 is far beyond the 64-bit range of about 9.2e18, so
    // it gives 0 as well, while 3.0 is whole and reads as 3.
    const Case cases[] = {
        {"i", 5, 5, "5"},           {"d", 1.5, 42, "1.5"},           {"s", 2.25, 0, "2.25"},
        {"t", 1, 1, "true"},        {"word", 7.5, 0, "abc"},        {"big", 1e300, 0, "1e+300"},
        {"whole", 3, 3, "3"},       {"neg", -7, -7, "-7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_DOUBLE_EQ(rc->GetDouble(c.key), c.asDouble);
        EXPECT_EQ(rc->GetLong(c.key), c.asLong);
        EXPECT_EQ(rc->GetString(c.key), c.asString);
    }
}

// A file that is not a flat object of settings fails the fetch with one log line, and the values
// active before stay.
TEST_F(LocalRemoteConfigTest, MalformedFilesFailTheFetch) {
    // In order: an object cut off after its key, an array, a bare string, an object with a nested
    // object as value, an empty file, and bytes that are not valid UTF-8.
    const char* bodies[] = {"{\"ads_status\":", "[1,2]", "\"text\"", R"({"ads_status":{"nested":1}})", "", "\xff\xfe"};
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        WriteBackend("remote_config.json", body);
        // Each body gets its own client, so no value or status from an earlier pass can satisfy
        // the checks.
        auto rc = MakeLocalRemoteConfig(settings, context);
        rc->SetDefaults(kDefaults);
        // The capture lives for one pass, so the line looked for below must come from this body's
        // fetch.
        engine::LogCapture log;
        const TaskResult r = FetchAndActivate(*rc);
        EXPECT_TRUE(r.IsFaulted());
        EXPECT_EQ(rc->Info().lastFetchStatus, LastFetchStatus::Failure);
        EXPECT_EQ(rc->Info().lastFetchFailureReason, FetchFailureReason::Error);
        EXPECT_TRUE(log.Contains("Remote configuration not read"));
        EXPECT_EQ(rc->GetLong("ads_status"), 0);
    }
}

TEST_F(LocalRemoteConfigTest, AnOverLargeFileIsRefused) {
    // The body is 17 bytes of opening, 100 of text and 2 of closing, 119 in all, which is over
    // this limit of 64. It is well-formed JSON, so only its size can make the fetch fail.
    settings.maxBodyBytes = 64;
    WriteBackend("remote_config.json", "{\"android_note\":\"" + std::string(100, 'x') + "\"}");
    auto rc = MakeLocalRemoteConfig(settings, context);
    EXPECT_TRUE(FetchAndActivate(*rc).IsFaulted());
}

TEST_F(LocalRemoteConfigTest, ACacheExpiryReusesTheLastFetch) {
    WriteBackend("remote_config.json", R"({"ads_status":1})");
    auto rc = MakeLocalRemoteConfig(settings, context);
    ASSERT_TRUE(FetchAndActivate(*rc).IsCompleted());
    // The file changes behind the client's back, so the value read later shows whether a fetch
    // went to the disk.
    WriteBackend("remote_config.json", R"({"ads_status":2})");
    std::optional<TaskResult> result;
    rc->FetchAsync(std::chrono::hours(1), [&](TaskResult r) { result = r; });
    ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
    // The fetch still calls back, but the earlier one is younger than an hour, so the file is not
    // read again and there is nothing new to activate.
    EXPECT_FALSE(rc->ActivateFetched());
    EXPECT_EQ(rc->GetLong("ads_status"), 1);
    EXPECT_TRUE(FetchAndActivate(*rc).IsCompleted()) << "expiry zero goes to the file again";
    EXPECT_EQ(rc->GetLong("ads_status"), 2);
}

// Completions are posted by the worker and run only when the main thread drains its queue.
TEST_F(ClientsTest, CompletionsRunOnTheMainThreadWhenTheQueueIsDrained) {
    auto rc = MakeLocalRemoteConfig(settings, context);
    // Compared below with the thread the callback ran on; the test body itself plays the main
    // thread.
    const auto mainId = std::this_thread::get_id();
    std::optional<std::thread::id> ranOn;
    rc->FetchAsync(std::chrono::seconds(0), [&](TaskResult) { ranOn = std::this_thread::get_id(); });
    // Without draining, nothing runs, however long the worker has had.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits for the worker to post the completion without running it. RunUntil would not do here,
    // because callbacks run while it waits. The five-second limit keeps a completion that never
    // comes from hanging the test.
    while (mainThread.Empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(ranOn.has_value());
    mainThread.Drain();
    ASSERT_TRUE(ranOn.has_value());
    EXPECT_EQ(*ranOn, mainId);
}

TEST_F(ClientsTest, ACompletionOfADestroyedClientIsDropped) {
    auto rc = MakeLocalRemoteConfig(settings, context);
    bool ran = false;
    rc->FetchAsync(std::chrono::seconds(0), [&](TaskResult) { ran = true; });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (mainThread.Empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The order matters: the completion is already in the queue when the client goes, and the
    // queue is drained only afterwards. Destroying the client earlier would not show what happens
    // to a completion that is already posted.
    rc.reset();
    mainThread.Drain();
    EXPECT_FALSE(ran);
}

class LocalDatabaseTest : public ClientsTest {
protected:
    // Turns the asynchronous write into a blocking call, in the same way as FetchAndActivate does
    // for a fetch. A write that is never answered fails the test and returns a failed result.
    TaskResult Write(IDatabaseClient& db, const std::string& json) {
        std::optional<TaskResult> out;
        db.WriteRootRawJson(json, [&](TaskResult r) { out = r; });
        EXPECT_TRUE(RunUntil([&] { return out.has_value(); }));
        return out.value_or(TaskResult::Fail("no answer"));
    }
};

TEST_F(LocalDatabaseTest, AMissingFileIsAnEmptyDatabase) {
    auto db = MakeLocalDatabase(settings, context);
    auto [r, snap] = Read(*db);
    EXPECT_TRUE(r.IsCompleted());
    EXPECT_FALSE(snap.exists);
    // A database without a file reads as the JSON text null. A failed read gives an empty string
    // instead, as TextThatIsNotJsonIsNeitherWrittenNorRead shows, so the two can be told apart.
    EXPECT_EQ(snap.rawJson, "null");
}

TEST_F(LocalDatabaseTest, AWrittenRootReadsBackAsWritten) {
    auto db = MakeLocalDatabase(settings, context);
    const std::string record = R"({"adVersion":3,"zorvikgames":[]})";
    EXPECT_TRUE(Write(*db, record).IsCompleted());
    auto [r, snap] = Read(*db);
    EXPECT_TRUE(r.IsCompleted());
    EXPECT_TRUE(snap.exists);
    // The comparison is on the text, not on parsed values, so the order of the keys counts too.
    EXPECT_EQ(snap.rawJson, record);
}

TEST_F(LocalDatabaseTest, TextThatIsNotJsonIsNeitherWrittenNorRead) {
    auto db = MakeLocalDatabase(settings, context);
    WriteBackend("database.json", R"({"adVersion":1})");
    // The text is checked before the file is replaced: the write fails, and the read below still
    // finds adVersion 1.
    EXPECT_TRUE(Write(*db, "{\"adVersion\":").IsFaulted());
    EXPECT_EQ(Read(*db).second.rawJson, R"({"adVersion":1})") << "the old root is kept";
    // The file is broken directly on disk, past the client's own check, to reach the failure on
    // the reading side.
    WriteBackend("database.json", "{\"adVersion\":1,");
    engine::LogCapture log;
    auto [r, snap] = Read(*db);
    EXPECT_TRUE(r.IsFaulted());
    EXPECT_TRUE(snap.rawJson.empty());
    EXPECT_TRUE(log.Contains("Database not read"));
}

TEST_F(ClientsTest, TheFixMakesAMissingBackendFolderAndTheCheckThenPasses) {
    // The folder lies several levels below home, so making it includes any parents that are
    // missing.
    settings.backendFolder = home.path() / "data" / "elsewhere" / "backend";
    auto p = clients::MakePrerequisites(settings, context);
    EXPECT_EQ(p->CheckDependencies(), DependencyStatus::UnavailableMissing);
    EXPECT_STREQ(DependencyStatusName(DependencyStatus::UnavailableMissing), "Missing");
    EXPECT_NE(p->Problem().find("does not exist"), std::string::npos);
    std::optional<TaskResult> fixed;
    p->FixDependenciesAsync([&](TaskResult r) { fixed = r; });
    ASSERT_TRUE(RunUntil([&] { return fixed.has_value(); }));
    EXPECT_TRUE(fixed->IsCompleted());
    EXPECT_TRUE(std::filesystem::is_directory(settings.backendFolder));
    // The same object is asked again, so the check has to look at the disk each time and not
    // repeat its first answer. The problem text has to be empty again as well.
    EXPECT_EQ(p->CheckDependencies(), DependencyStatus::Available);
    EXPECT_EQ(p->Problem(), "");
}

// Which settings are usable: every URL given must be http or https with a host, and the backend
// folder must be a folder unless no client uses it.
TEST_F(ClientsTest, ThePrerequisiteCheckJudgesTheChosenSettings) {
    // An ordinary file, used below as a backend path that exists but is not a folder.
    WriteText(home.path() / "a_file", "x");
    struct Case {
        const char* what;
        std::function<void(ServicesSettings&)> change;
        DependencyStatus expected;
    } cases[] = {
        {"defaults", [](ServicesSettings&) {}, DependencyStatus::Available},
        {"https database", [](ServicesSettings& s) { s.databaseUrl = "https://db.example.com/ludo"; }, DependencyStatus::Available},
        {"ftp", [](ServicesSettings& s) { s.remoteConfigUrl = "ftp://example.com/x"; }, DependencyStatus::UnavailableInvalid},
        {"no scheme", [](ServicesSettings& s) { s.analyticsUrl = "example.com/x"; }, DependencyStatus::UnavailableInvalid},
        {"no host", [](ServicesSettings& s) { s.adsUrl = "http:///x"; }, DependencyStatus::UnavailableInvalid},
        {"bad port", [](ServicesSettings& s) { s.messagesUrl = "http://h:99999/"; }, DependencyStatus::UnavailableInvalid},
        {"user name", [](ServicesSettings& s) { s.databaseUrl = "https://me:pw@h/"; }, DependencyStatus::UnavailableInvalid},
        {"backend is a file", [this](ServicesSettings& s) { s.backendFolder = home.path() / "a_file"; },
         DependencyStatus::UnavailableInvalid},
        {"all http, no folder needed",
         [this](ServicesSettings& s) {
             // The folder does not exist, yet the answer is Available, because both the remote
             // configuration and the database have a URL of their own here.
             s.backendFolder = home.path() / "missing";
             s.remoteConfigUrl = "http://127.0.0.1:1/rc";
             s.databaseUrl = "http://127.0.0.1:1/db";
         },
         DependencyStatus::Available},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Works on a copy, so the change of one case does not reach the next.
        ServicesSettings s = settings;
        c.change(s);
        auto p = clients::MakePrerequisites(s, context);
        EXPECT_EQ(p->CheckDependencies(), c.expected) << p->Problem();
    }
}

}  // namespace
}  // namespace ludo::test

#include "platform/image_codec.hpp"

namespace ludo::test {
namespace {

// The local backend stands in for the web hosts of its links: a link's last path segment names a
// picture in its images/ folder.
TEST_F(ClientsTest, LocalPicturesComeFromTheBackendsImagesFolder) {
    context.codec = &platform::ImageCodec();
    engine::Image img;
    img.width = 4;
    img.height = 3;
    // 4 by 3 pixels with four bytes each make 48 bytes.
    img.rgba.assign(48, 0xff);
    WriteBackend("images/SkyRun2.png", platform::ImageCodec().EncodePng(img).value());
    // A readable picture outside images/. If a link were followed as a path, the cases with ".."
    // could load it, so their not finding anything means something.
    WriteText(home.path() / "secret.png", platform::ImageCodec().EncodePng(img).value());
    auto images = clients::MakeLocalImages(settings, context);
    // Only the last path segment is looked up. The query "?size=96" is not part of the name,
    // "../../secret.png" comes down to secret.png, which images/ does not hold, and "%2e%2e%2f" is
    // an encoded "../". A link ending in a slash names nothing, and a file: link is refused
    // although its last segment does exist in images/.
    struct Case {
        const char* url;
        bool found;
    } cases[] = {
        {"https://cdn.example.com/icons/SkyRun2.png", true},
        {"http://example.com/SkyRun2.png?size=96", true},
        {"https://example.com/icons/Other.png", false},
        {"https://example.com/../../secret.png", false},
        {"https://example.com/%2e%2e%2fsecret.png", false},
        {"https://example.com/", false},
        {"file:///tmp/SkyRun2.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The outer optional tells whether the callback has run, the inner one whether there was a
        // picture. An answer of "no picture" therefore still ends the wait.
        std::optional<std::optional<engine::Image>> got;
        images->Download(c.url, [&](std::optional<engine::Image> i) { got = std::move(i); });
        ASSERT_TRUE(RunUntil([&] { return got.has_value(); }));
        EXPECT_EQ(got->has_value(), c.found);
        if (c.found) {
            EXPECT_EQ((*got)->width, 4);
        }
    }
}

}  // namespace
}  // namespace ludo::test
