// The promoted-games uploader: the component with scripted clients, and the tool against the local
// backend folder.
#include "online/firebase_data_uploader.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "app/commands.hpp"
#include "clients_fixture.hpp"
#include "engine/engine.hpp"
#include "test_server.hpp"

namespace ludo::test {
namespace {

// Prerequisites that end with a given status, on the main thread as the real ones do.
class ScriptedPrerequisites : public IBackendPrerequisites {
public:
    // Shares the queue of the scene's devices, so answers arrive when that queue is drained and
    // not inside the call that asked.
    explicit ScriptedPrerequisites(engine::MainThreadQueue& q) : queue_(q) {}
    DependencyStatus status = DependencyStatus::Available;
    DependencyStatus CheckDependencies() override { return status; }
    std::string Problem() const override { return status == DependencyStatus::Available ? "" : "no backend folder"; }
    // Reports that the repair ended but leaves `status` as it was, so a finished fix does not turn
    // an unusable backend into a usable one.
    void FixDependenciesAsync(std::function<void(TaskResult)> done) override {
        queue_.Post([done] { done(TaskResult::Done()); });
    }
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override {
        // Reads `status` when the posted call runs, not when the check was requested. The object
        // must therefore outlive the queued call.
        queue_.Post([this, done] { done(status); });
    }

private:
    engine::MainThreadQueue& queue_;
};

// A database that keeps what it was asked to write and ends the write as told.
class ScriptedDatabase : public IDatabaseClient {
public:
    explicit ScriptedDatabase(engine::MainThreadQueue& q) : queue_(q) {}
    // What the next write ends with. Left at its default, the write counts as a success.
    TaskResult result;
    std::vector<std::string> writes;
    void ReadRootOnce(std::function<void(TaskResult, DataSnapshot)> done) override {
        // Reading always fails here; the upload is expected to write without looking at the old
        // content.
        queue_.Post([done] { done(TaskResult::Fail("not read in these tests"), {}); });
    }
    void WriteRootRawJson(std::string rawJson, std::function<void(TaskResult)> done) override {
        // Recorded at the time of the call, before the result is delivered through the queue, so a
        // failed or cancelled write is still counted.
        writes.push_back(std::move(rawJson));
        queue_.Post([this, done] { done(result); });
    }
    std::string Address() const override { return "scripted"; }

private:
    engine::MainThreadQueue& queue_;
};

// Places the uploader in a scene with both scripted clients attached. Start runs in the first
// scene step, so a test can still change the record or the clients after SetUp. From there the
// check, the write and the outcome follow one another through the main-thread queue that the
// scripted clients post to.
class UploaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        uploader = &scene.CreateObject("FirebaseDataUploader").AddComponent<FirebaseDataUploader>();
        uploader->prerequisites = &prerequisites;
        uploader->database = &database;
        uploader->gamesToBeUploaded = {12, {{"https://x/a.png", "Sky Race", "https://x/a"}, {"https://x/b.png", "Deep Sea", "https://x/b"}}};
        uploader->onFinished = [this](FirebaseDataUploader::Outcome o) { finished.push_back(o); };
    }
    // Several frames, because the check and the write each deliver their answer through the queue.
    void RunFrames(int n = 5) {
        for (int i = 0; i < n; ++i) scene.Step(1.0 / 60);
    }
    // Declared before the scene and the scripted clients, which are constructed from it and keep
    // using it.
    engine::HeadlessDevices devices;
    engine::Scene scene{devices.Get()};
    ScriptedPrerequisites prerequisites{devices.mainThread};
    ScriptedDatabase database{devices.mainThread};
    engine::LogCapture logs;
    FirebaseDataUploader* uploader = nullptr;
    std::vector<FirebaseDataUploader::Outcome> finished;
};

TEST_F(UploaderTest, WritesTheRecordAsCompactJsonOnceWhenTheSceneStarts) {
    using O = FirebaseDataUploader::Outcome;
    // The value before the check. It makes the later Available a result of the check and not a
    // default.
    EXPECT_EQ(uploader->dependencyStatus, DependencyStatus::UnavailableOther);
    RunFrames();
    ASSERT_EQ(database.writes.size(), 1u);
    EXPECT_EQ(database.writes[0],
              R"({"adVersion":12,"zorvikgames":[{"game_icon_url":"https://x/a.png","game_name":"Sky Race","game_playstore_url":"https://x/a"},)"
              R"({"game_icon_url":"https://x/b.png","game_name":"Deep Sea","game_playstore_url":"https://x/b"}]})");
    EXPECT_EQ(uploader->rawJsonData, database.writes[0]);
    EXPECT_EQ(uploader->dependencyStatus, DependencyStatus::Available);
    EXPECT_EQ(logs.Count("Success updating data"), 1);
    EXPECT_EQ(finished, std::vector<O>{O::Uploaded});
    // Far more frames than the upload needs, so a repeated or retried write would have time to
    // appear.
    RunFrames(30);
    EXPECT_EQ(database.writes.size(), 1u) << "one upload per start, nothing retried";
}

TEST_F(UploaderTest, TheTextIsTakenBeforeTheFirstAsynchronousStep) {
    scene.Step(1.0 / 60);  // Start: the record is turned into text and the check is under way
    // Changes the record while the check is still pending. The text written must still hold
    // version 12 and both games, not 99 and an empty list.
    uploader->gamesToBeUploaded.adVersion = 99;
    uploader->gamesToBeUploaded.zorvikgames.clear();
    RunFrames();
    ASSERT_EQ(database.writes.size(), 1u);
    EXPECT_NE(database.writes[0].find(R"("adVersion":12)"), std::string::npos);
    EXPECT_NE(database.writes[0].find("Deep Sea"), std::string::npos);
}

TEST_F(UploaderTest, AnEmptyListIsUploadedAsAnEmptyArray) {
    uploader->gamesToBeUploaded.zorvikgames.clear();
    RunFrames();
    ASSERT_EQ(database.writes.size(), 1u);
    // The key stays and holds [], so a reader of the database finds a list even when there are no
    // games.
    EXPECT_EQ(database.writes[0], R"({"adVersion":12,"zorvikgames":[]})");
}

TEST_F(UploaderTest, AFailedOrCancelledWriteIsAnError) {
    using O = FirebaseDataUploader::Outcome;
    for (const TaskResult& result : {TaskResult::Fail("HTTP 503 from the database"), TaskResult::Cancel()}) {
        SCOPED_TRACE(result.IsCanceled() ? "cancelled" : "faulted");
        // Each result gets its own scene, since an uploader runs once per start. The fixture's
        // scene is not stepped in this test.
        engine::HeadlessDevices d;
        engine::Scene s{d.Get()};
        ScriptedPrerequisites p{d.mainThread};
        ScriptedDatabase db{d.mainThread};
        db.result = result;
        auto& u = s.CreateObject("FirebaseDataUploader").AddComponent<FirebaseDataUploader>();
        u.prerequisites = &p;
        u.database = &db;
        engine::LogCapture captured;
        s.Advance(0.1);
        // The write was attempted in both cases; only its ending differs.
        EXPECT_EQ(db.writes.size(), 1u);
        EXPECT_EQ(captured.Count("Error updating data"), 1);
        EXPECT_FALSE(captured.Contains("Success updating data"));
        EXPECT_EQ(u.outcome(), O::Failed);
        // A cancelled task has no error message to look for, so the text is checked for the fault
        // alone.
        if (result.IsFaulted()) {
            EXPECT_TRUE(captured.Contains("HTTP 503 from the database"));
        }
    }
}

TEST_F(UploaderTest, UnusablePrerequisitesWriteNothing) {
    prerequisites.status = DependencyStatus::UnavailableMissing;
    RunFrames();
    EXPECT_TRUE(database.writes.empty());
    EXPECT_EQ(logs.Count("Could not resolve all Firebase dependencies: Missing"), 1);
    // The component keeps the status it was given, so the reason for stopping can be read after
    // the end.
    EXPECT_EQ(uploader->dependencyStatus, DependencyStatus::UnavailableMissing);
    EXPECT_EQ(uploader->outcome(), FirebaseDataUploader::Outcome::Failed);
}

// ---- the tool, against the local backend folder ---------------------------------------------

class UploadToolTest : public ::testing::Test {
protected:
    // The tool finds its data folder through LUDO_HOME, so each test points it at a temporary
    // home. Only the path of the database is set here; the file does not exist until a test or the
    // tool writes it.
    void SetUp() override {
        ::setenv("LUDO_HOME", home.path().c_str(), 1);
        database = home.path() / "data" / "backend" / "database.json";
    }
    void TearDown() override { ::unsetenv("LUDO_HOME"); }
    // Puts the tool's name in front, because the `tool` command expects it as its first argument,
    // and returns the exit status. Stderr is captured on each call, also when the caller does not
    // want the text. `err` is replaced, not appended to, so it holds the output of the latest call
    // that passed it.
    int Upload(std::vector<std::string> args, std::string* err = nullptr) {
        args.insert(args.begin(), "upload-promoted-games");
        testing::internal::CaptureStderr();
        const int status = app::FindCommand("tool")->run(args);
        const std::string text = testing::internal::GetCapturedStderr();
        if (err) *err = text;
        return status;
    }
    // Uses the same file name each time, so a second call replaces the earlier input.
    std::string Input(const std::string& text) {
        const auto file = home.path() / "games.json";
        WriteText(file, text);
        return file.string();
    }
    // The fallback text is not JSON, so a missing file cannot be mistaken for a stored record.
    std::string Database() const { return engine::ReadWholeFile(database).value_or("(none)"); }
    TempFolder home;
    std::filesystem::path database;
};

TEST_F(UploadToolTest, ReplacesTheLocalDatabaseWithTheRecordWithoutUndeclaredKeys) {
    WriteText(database, R"({"adVersion":1,"zorvikgames":[],"left":"over"})");
    const std::string file = Input(R"({"zorvikgames":[{"game_playstore_url":"https://x/a","note":1,"game_name":"Sky Race",
        "game_icon_url":"https://x/a.png"}],"adVersion":3,"extra":{"k":[1,2]}})");
    std::string err;
    EXPECT_EQ(Upload({file}, &err), 0) << err;
    // "note" and "extra" are dropped from the input. "left" disappears from the old database,
    // because the root is replaced and not merged. The keys come out in a fixed order, whatever
    // order the input had.
    EXPECT_EQ(Database(),
              R"({"adVersion":3,"zorvikgames":[{"game_icon_url":"https://x/a.png","game_name":"Sky Race","game_playstore_url":"https://x/a"}]})");
    EXPECT_NE(err.find("Success updating data"), std::string::npos) << err;
}

TEST_F(UploadToolTest, AnInputThatIsNoRecordIsRefusedBeforeAnythingIsWritten) {
    const std::string old = R"({"adVersion":1,"zorvikgames":[]})";
    WriteText(database, old);
    struct Case {
        std::string text;
        std::string says;
    };
    const Case cases[] = {
        {"{not json", "is not a promoted-games record: [json.exception.parse_error"},
        {"  ", "is not a promoted-games record: it is empty"},
        {R"({"adVersion":"2","zorvikgames":[]})", "is not a promoted-games record: [json.exception.type_error.302] adVersion must be a whole number"},
        {R"({"adVersion":2,"zorvikgames":[{"game_name":"A","game_icon_url":""}]})", "key 'game_playstore_url' not found"},
        {R"([{"adVersion":2}])", "a record must be an object, not array"},
    };
    for (const Case& c : cases) {
        std::string err;
        // Exit status 1 stands for input that cannot be used, and 2, further down, for a wrong
        // command line.
        EXPECT_EQ(Upload({Input(c.text)}, &err), 1) << c.text;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        // One newline means a single line of output: the complaint, with no upload messages after
        // it.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(Database(), old);
    }
    std::string err;
    EXPECT_EQ(Upload({(home.path() / "none.json").string()}, &err), 1);
    EXPECT_NE(err.find("cannot read"), std::string::npos) << err;
    EXPECT_EQ(Upload({}, &err), 2);
    EXPECT_NE(err.find("needs the FILE.json"), std::string::npos) << err;
    // The option is known but its value is missing, which counts as a usage error like the unknown
    // option after it.
    EXPECT_EQ(Upload({Input(old), "--database-url"}, &err), 2);
    EXPECT_EQ(Upload({Input(old), "--frob"}, &err), 2);
    EXPECT_NE(err.find("unknown option --frob"), std::string::npos) << err;
    // Checked once more at the end, to cover the missing file and the usage errors as well.
    EXPECT_EQ(Database(), old);
}

TEST_F(UploadToolTest, AWriteThatFailsExitsWithAnError) {
    // A folder where the database file should be: the local write fails and nothing is replaced.
    std::filesystem::create_directories(database);
    std::string err;
    // The record itself is valid, so status 1 comes from the write and not from the input check.
    EXPECT_EQ(Upload({Input(R"({"adVersion":2,"zorvikgames":[]})")}, &err), 1);
    EXPECT_NE(err.find("Error updating data"), std::string::npos) << err;
    EXPECT_EQ(err.find("Success updating data"), std::string::npos) << err;
    EXPECT_TRUE(std::filesystem::is_directory(database));
}

TEST_F(UploadToolTest, AnUnusableDatabaseAddressStopsAtThePrerequisites) {
    WriteText(database, R"({"adVersion":1,"zorvikgames":[]})");
    std::string err;
    EXPECT_EQ(Upload({Input(R"({"adVersion":2,"zorvikgames":[]})"), "--database-url", "ftp://example.com/db"}, &err), 1);
    // The scheme is refused during the prerequisite check, before a write is tried. The local
    // database is not used as a substitute either.
    EXPECT_NE(err.find("Could not resolve all Firebase dependencies: Invalid"), std::string::npos) << err;
    EXPECT_EQ(Database(), R"({"adVersion":1,"zorvikgames":[]})");
}

// Against a realtime database over http (an in-process server on loopback): the record is PUT as
// the whole root, and only a 2xx answer counts as written.
TEST_F(UploadToolTest, OverHttpOnlyAnAnsweredPutIsASuccess) {
    const std::string record = R"({"adVersion":4,"zorvikgames":[]})";
    struct Case {
        const char* what;
        Behaviour answer;
        // The exit status of the tool, not the HTTP status, which is the first argument of
        // Behaviour.
        int status;
        const char* says;
    } cases[] = {
        {"answered", Behaviour(200, record), 0, "Success updating data"},
        {"a server error", Behaviour(503, R"({"error":"busy"})"), 1, "Error updating data"},
        {"a dropped connection", Behaviour(200, record + record, "application/json", 0, true), 1, "Error updating data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new server for each case, so its list of requests holds only what this upload sent.
        TestServer server;
        // The REST address of a realtime database's root: the base address followed by "/.json".
        server.On("/.json", c.answer);
        std::string err;
        // The dropped connection has status 200 and must still exit with 1, because the answer
        // never arrives whole.
        EXPECT_EQ(Upload({Input(record), "--database-url", server.Url("")}, &err), c.status) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        const auto requests = server.Requests();
        // At least one, not exactly one, so the test leaves room for a repeated request. The last
        // one is examined.
        ASSERT_GE(requests.size(), 1u);
        EXPECT_EQ(requests.back().method, "PUT");
        EXPECT_EQ(requests.back().body, record);
        EXPECT_FALSE(std::filesystem::exists(database)) << "the local backend is not touched";
    }
}

}  // namespace
}  // namespace ludo::test
