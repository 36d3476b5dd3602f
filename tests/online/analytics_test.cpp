// The analytics queue: written before LogEvent returns, bounded, sent in batches and removed only
// after a 2xx, and whole after the app is killed mid-stream.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "clients_fixture.hpp"
#include "engine/log.hpp"
#include "online/clients/analytics_queue.hpp"
#include "online/clients/forms.hpp"
#include "test_server.hpp"

// Runs the queued analytics client against an in-process collector and opens its queue file
// separately to see what is stored. An event goes from LogEvent into the file, from there in a
// batch to the collector, and leaves the file once the post is accepted. The tests therefore look
// at both ends, the file and the received posts, and RunUntil waits for the sender in between. The
// kill test starts this same program again as a child process and stops it in the middle of that
// path. A last test reads a queue through the command-line tool.
extern char** environ;

namespace ludo::test {
namespace {

// Opens the file on its own, also while a client is using it, and reads without removing. The cap
// is well above the 200000 events the kill test's child can write. Oldest(-1) sets no limit on the
// number returned; a file that cannot be opened gives an empty list.
std::vector<QueuedEvent> AllQueued(const std::filesystem::path& file) {
    auto q = AnalyticsQueue::Open(file, 1000000, nullptr);
    return q ? q->Oldest(-1) : std::vector<QueuedEvent>{};
}

// The events a collector received, from the bodies of the POSTs it answered.
std::vector<nlohmann::json> Received(const TestServer& server) {
    // Each body is a JSON array, flattened here in order of arrival. A batch posted twice shows up
    // twice, which the kill test relies on when it counts repeats.
    std::vector<nlohmann::json> out;
    for (const auto& r : server.Requests())
        if (r.method == "POST")
            for (const auto& e : nlohmann::json::parse(r.body)) out.push_back(e);
    return out;
}

// The client is a local of each test, so it is destroyed before the server and before the
// temporary folder held by the base class.
class AnalyticsTest : public ClientsTest {
protected:
    std::filesystem::path QueueFile() const { return settings.dataFolder / kAnalyticsQueueFile; }
    TestServer server;
};

TEST_F(AnalyticsTest, AnEventIsInTheQueueWhenLogEventReturns) {
    auto a = clients::MakeQueuedAnalytics(settings, context);
    a->LogEvent("LUDO_GameWin");
    a->LogEvent("Dark_WithBot_Four_Green");
    // Read with no wait and no drain of the main-thread queue in between: the write must be
    // finished when LogEvent returns.
    const auto events = AllQueued(QueueFile());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "LUDO_GameWin");
    EXPECT_EQ(events[1].name, "Dark_WithBot_Four_Green");
    EXPECT_EQ(events[0].id.size(), 32u);
    EXPECT_NE(events[0].id, events[1].id);
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_LE(events[1].timeMs, now);
    EXPECT_GT(events[1].timeMs, now - 60000);
    // With collection off the event is discarded, not stored for later, so the count stays at two.
    a->SetAnalyticsCollectionEnabled(false);
    a->LogEvent("not kept");
    EXPECT_EQ(AllQueued(QueueFile()).size(), 2u);
}

TEST_F(AnalyticsTest, PastTheCapTheOldestGoWithOneLogLine) {
    settings.analyticsQueueCap = 5;
    auto a = clients::MakeQueuedAnalytics(settings, context);
    engine::LogCapture log;
    for (int i = 0; i < 12; ++i) a->LogEvent("e" + std::to_string(i));
    const auto events = AllQueued(QueueFile());
    // Twelve events, e0 to e11, with a cap of five leave e7 to e11. Seven were dropped, yet only
    // one line may be logged.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events.front().name, "e7");
    EXPECT_EQ(events.back().name, "e11");
    int lines = 0;
    for (const auto& l : log.Lines()) lines += l.find("the oldest are dropped") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(AnalyticsTest, NamesAreKeptAsTheyAreWhateverTheyHold) {
    auto a = clients::MakeQueuedAnalytics(settings, context);
    // Quotes and SQL text would break a statement put together from strings. The explicit length 8
    // (3 + 1 + 4) keeps the part after the zero byte, where a plain literal would end at "nul".
    const std::string names[] = {"x'); DROP TABLE events; --", "Zorvik_Sky\"Run", std::string("nul\0byte", 8), ""};
    for (const auto& n : names) a->LogEvent(n);
    const auto events = AllQueued(QueueFile());
    ASSERT_EQ(events.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(events[i].name, names[i]);
}

TEST_F(AnalyticsTest, AQueueFileThatIsNotADatabaseIsSetAsideAndANewOneStarted) {
    WriteText(QueueFile(), "this is not a database, but it is long enough to have a header of sorts............");
    engine::LogCapture log;
    auto a = clients::MakeQueuedAnalytics(settings, context);
    a->LogEvent("after");
    EXPECT_TRUE(log.Contains("was unreadable"));
    // The old file is renamed and not deleted, so its content can still be examined.
    EXPECT_TRUE(std::filesystem::exists(QueueFile().string() + ".unreadable"));
    ASSERT_EQ(AllQueued(QueueFile()).size(), 1u);
}

TEST_F(AnalyticsTest, TheSenderPostsBatchesAndRemovesOnlyWhatWasAccepted) {
    // Ten events in batches of at most four need three posts or more.
    settings.analyticsBatchSize = 4;
    settings.analyticsUrl = server.Url("/collect");
    server.On("/collect", {200, "{}"});
    auto a = clients::MakeQueuedAnalytics(settings, context);
    a->SetAnalyticsCollectionEnabled(true);
    for (int i = 0; i < 10; ++i) a->LogEvent("e" + std::to_string(i));
    // Waits for the arrivals first and for the empty queue second, because events are removed only
    // after the collector's answer has come back.
    ASSERT_TRUE(RunUntil([&] { return Received(server).size() == 10; }));
    ASSERT_TRUE(RunUntil([&] { return AllQueued(QueueFile()).empty(); }));
    const auto got = Received(server);
    for (int i = 0; i < 10; ++i) {
        // Batches are taken from the oldest end, so the order of logging survives across posts.
        EXPECT_EQ(got[i]["name"], "e" + std::to_string(i));
        EXPECT_TRUE(got[i]["id"].is_string());
        EXPECT_TRUE(got[i]["time"].is_number_integer());
    }
    for (const auto& r : server.Requests()) EXPECT_LE(nlohmann::json::parse(r.body).size(), 4u);
}

TEST_F(AnalyticsTest, UntilThePlayerSaysYesEventsStayInTheQueueAndNothingIsPosted) {
    settings.analyticsUrl = server.Url("/collect");
    // Collection stays enabled and an address is set, so this switch alone holds the events back.
    settings.analyticsSending = false;
    server.On("/collect", {200, "{}"});
    auto a = clients::MakeQueuedAnalytics(settings, context);
    a->SetAnalyticsCollectionEnabled(true);
    for (int i = 0; i < 3; ++i) a->LogEvent("e" + std::to_string(i));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // time a sender would have had
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(AllQueued(QueueFile()).size(), 3u);

    a->SetSendingAllowed(true);
    // Allowing it also releases the events that were queued earlier; no new event is needed to
    // start the sender.
    ASSERT_TRUE(RunUntil([&] { return Received(server).size() == 3 && AllQueued(QueueFile()).empty(); }));

    // Switched off again in the privacy panel: the next events wait once more.
    a->SetSendingAllowed(false);
    a->LogEvent("after no");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Received(server).size(), 3u);
    EXPECT_EQ(AllQueued(QueueFile()).size(), 1u);
}

TEST_F(AnalyticsTest, RefusedOrFailedPostsKeepTheEventsQueued) {
    // The dropped case carries status 200, so a good status does not count when the answer is not
    // completed.
    const std::pair<const char*, Behaviour> cases[] = {
        {"server error", {500, ""}}, {"refused", {400, ""}}, {"dropped", {200, "{\"ok\":true,\"more\":1}", "application/json", 0, true}},
        {"silent", {200, "{}", "application/json", 3}},
    };
    int n = 0;
    for (const auto& [what, answer] : cases) {
        SCOPED_TRACE(what);
        const std::string path = "/collect" + std::to_string(n++);
        server.On(path, answer);
        ServicesSettings s = settings;
        // Short enough for the silent case to time out well within the five seconds RunUntil
        // allows.
        s.readTimeoutSeconds = 0.5;
        // Each case gets its own folder, such as "collect0", so that an event kept by one case is
        // not counted in the next.
        s.dataFolder = home.path() / path.substr(1);
        s.analyticsUrl = server.Url(path);
        auto a = clients::MakeQueuedAnalytics(s, context);
        // In place before the event is logged, so the sender's failure line cannot slip past it.
        engine::LogCapture log;
        a->LogEvent("kept");
        ASSERT_TRUE(RunUntil([&] { return server.Count(path) >= 1 && log.Contains("Analytics events not sent"); }));
        // Ends the client before the file is read, so no retry is under way while the events are
        // counted.
        a.reset();
        const auto left = AllQueued(s.dataFolder / kAnalyticsQueueFile);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].name, "kept");
    }
}

// The child of the kill test, when this program is started as one: writes events as fast as it can,
// each acknowledged on stdout once LogEvent returned, with a sender posting to the parent's
// collector, until the parent kills it. It runs before any test, and never returns.
[[maybe_unused]] const bool kChildRan = [] {
    // Set only in the environment built by the kill test. In a normal run it is absent and the
    // tests go ahead.
    const char* folder = std::getenv("LUDO_ANALYTICS_CHILD_FOLDER");
    if (!folder) return false;
    ServicesSettings s = ServicesSettings::Defaults(folder);
    s.analyticsUrl = std::getenv("LUDO_ANALYTICS_CHILD_URL");
    s.analyticsBatchSize = 50;
    engine::MainThreadQueue queue;
    ClientContext c;
    c.mainThread = &queue;
    auto a = clients::MakeQueuedAnalytics(s, c);
    a->SetAnalyticsCollectionEnabled(true);
    // The bound only matters if the parent fails to kill the child; it keeps the loop from running
    // on forever.
    for (int i = 0; i < 200000; ++i) {
        a->LogEvent("e" + std::to_string(i));
        std::printf("%d\n", i);
        // Output to a pipe is buffered in blocks. Without the flush, the parent would see the
        // numbers late and could not tell which events had been acknowledged.
        std::fflush(stdout);
    }
    // Ends the process without returning to start-up, so the child never reaches the tests and
    // cannot spawn children of its own.
    std::_Exit(0);
}();

TEST_F(AnalyticsTest, EveryEventWrittenBeforeAKillIsKeptAndSentOnce) {
    server.On("/collect", {200, "{}"});
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout becomes the write end of the pipe; the read end is closed there because
    // only the parent reads.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back("LUDO_ANALYTICS_CHILD_FOLDER=" + settings.dataFolder.string());
    env.push_back("LUDO_ANALYTICS_CHILD_URL=" + server.Url("/collect"));
    // Holds pointers into the strings of env, so env must not be changed after this. The list ends
    // with a null pointer, as posix_spawn requires.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // Linux's link to the running executable, so the child is the same binary.
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    char* argv[] = {self.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);

    // Kill it once it has written a good many events and its sender has posted some.
    FILE* in = ::fdopen(out[0], "r");
    int last = -1;
    char line[64];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Also ends if the child exits early: the parent has closed its own copy of the write end, so
    // the pipe then reports end of file.
    while (std::fgets(line, sizeof line, in)) {
        last = std::atoi(line);
        if ((last >= 2000 && server.Count("/collect") >= 3) || std::chrono::steady_clock::now() > deadline) break;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::fclose(in);
    // A child that had finished its loop would have exited normally, and nothing would have been
    // interrupted.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(last, 2000) << "the child wrote too few events before the deadline";

    // After the kill: every acknowledged event was either received already or is still queued.
    std::map<std::string, std::string> idOf;  // name -> id
    // Read only after waitpid, when the child can no longer write. An event in flight may be both
    // queued and received; emplace then keeps the queued id. The child may have got further than
    // the last line read, so the loops check only up to `last`.
    for (const auto& e : AllQueued(QueueFile())) idOf[e.name] = e.id;
    for (const auto& e : Received(server)) idOf.emplace(e["name"], e["id"]);
    for (int i = 0; i <= last; ++i) ASSERT_TRUE(idOf.count("e" + std::to_string(i))) << "e" << i << " was lost";

    // The restart sends what is left, and only that: by id, the collector has each event once, with
    // at most the one batch that was in flight at the kill arriving twice (the ids let it drop that).
    const size_t receivedBefore = Received(server).size();
    settings.analyticsUrl = server.Url("/collect");
    auto a = clients::MakeQueuedAnalytics(settings, context);
    a->SetAnalyticsCollectionEnabled(true);
    // Longer than the usual five seconds, as thousands of events may be left.
    ASSERT_TRUE(RunUntil([&] { return AllQueued(QueueFile()).empty(); }, 30));
    a.reset();
    std::map<std::string, int> timesById;
    std::map<std::string, std::string> nameById;
    const auto all = Received(server);
    for (const auto& e : all) {
        ++timesById[e["id"]];
        nameById[e["id"]] = e["name"];
    }
    int repeated = 0;
    for (const auto& [id, times] : timesById) {
        // Twice at most: once before the kill and once after the restart.
        EXPECT_LE(times, 2);
        repeated += times - 1;
    }
    // 50 is the child's batch size, the most that one unanswered post can hold.
    EXPECT_LE(repeated, 50);
    std::set<std::string> names;
    // nameById has one entry per id, so a name seen again means an event was given a new id when
    // resent, and the collector could not recognise it as a repeat.
    for (const auto& [id, name] : nameById) EXPECT_TRUE(names.insert(name).second) << name << " has two ids";
    for (int i = 0; i <= last; ++i) EXPECT_TRUE(names.count("e" + std::to_string(i))) << "e" << i << " was never sent";
    // Holds only if the kill left events in the queue, so it proves that the restart had something
    // to send.
    EXPECT_GT(all.size(), receivedBefore);
}

}  // namespace
}  // namespace ludo::test

#include "app/analytics_tool.hpp"

namespace ludo::test {
namespace {

// `ludo tool analytics` lists what waits in the queue of LUDO_HOME's data folder.
TEST(AnalyticsToolTest, ListsTheQueuedEventsAndTheirCountsByName) {
    TempFolder home;
    const char* before = std::getenv("LUDO_HOME");
    // Copied, because the pointer from getenv may no longer be valid once setenv changes the
    // variable.
    const std::string saved = before ? before : "";
    ::setenv("LUDO_HOME", home.path().c_str(), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(app::RunAnalyticsTool({}), 0);
    const std::string empty = testing::internal::GetCapturedStdout();
    {
        // The block closes the queue before the tool opens the same file.
        auto q = AnalyticsQueue::Open(home.path() / "data" / kAnalyticsQueueFile, 100, nullptr);
        ASSERT_TRUE(q);
        for (const char* name : {"LUDO_GameWin", "Bright_Local_Two_Red", "LUDO_GameWin"})
            q->Append(name, std::chrono::system_clock::time_point(std::chrono::milliseconds(1766520301123)));
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(app::RunAnalyticsTool({}), 0);
    const std::string listed = testing::internal::GetCapturedStdout();
    if (before)
        ::setenv("LUDO_HOME", saved.c_str(), 1);
    else
        ::unsetenv("LUDO_HOME");
    EXPECT_NE(empty.find("No analytics events are queued"), std::string::npos) << empty;
    EXPECT_NE(listed.find("3 analytics events queued"), std::string::npos) << listed;
    // The time stamp lies 72301 seconds into its UTC day, which is 20:05:01, and the last three
    // digits are the milliseconds.
    EXPECT_NE(listed.find("2025-12-23 20:05:01.123 UTC"), std::string::npos) << listed;
    EXPECT_NE(listed.find("       2  LUDO_GameWin\n"), std::string::npos) << listed;
    EXPECT_NE(listed.find("       1  Bright_Local_Two_Red\n"), std::string::npos) << listed;
    EXPECT_LT(listed.find("Bright_Local_Two_Red"), listed.find("By name:")) << "every event listed before the counts";
}

}  // namespace
}  // namespace ludo::test
