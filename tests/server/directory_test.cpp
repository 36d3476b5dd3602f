// The room directory and the rooms' streams in a real redis-server: claims, leases renewed and run
// out, takeover, fencing of an old owner, and the closing of a room.
#include <gtest/gtest.h>

#include <thread>

#include "server/directory.hpp"
#include "server/redis_fixture.hpp"

namespace ludo::server {
namespace {

using Where = RoomHome::Found::Where;

// Each test gets a fixture of its own and so starts its own redis-server. The homes a test builds
// on it stand for separate server processes: they share no state but Redis and are told apart by
// the address they advertise. Time passes for real, so the sleeps in the tests are chosen against
// the lease length given to Home.
class Directory : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(redis_.Start()) << "redis-server did not start"; }
    // With the default lease of 0.6 s, a pause of 0.25 s between renewals keeps a room and a pause
    // of 0.8 s loses it. The check is an EXPECT because gtest's ASSERT macros work only in
    // functions that return void.
    std::unique_ptr<RoomHome> Home(const std::string& url, double lease = 0.6) {
        RedisHomeOptions o;
        o.redis = redis_.Address();
        o.advertise = url;
        o.leaseSeconds = lease;
        // A key has to be set here: without one MakeRedisHome gives no home, as
        // WithoutTheServersSeedKeyNoRoomIsKeptInRedis checks.
        o.seedKey = fair::Bytes32{};
        std::string why;
        auto home = MakeRedisHome(o, why);
        EXPECT_TRUE(home) << why;
        return home;
    }
    // Reads over a connection of its own, not through a home, so a test sees what Redis holds
    // whichever home appended it.
    std::vector<StreamEntry> Stream(const std::string& code) {
        Redis r(redis_.Address());
        std::vector<StreamEntry> out;
        std::string why;
        EXPECT_TRUE(ReadRoomStream(r, "ludo:", code, out, why)) << why;
        return out;
    }
    test::RedisServer redis_{"directory_redis"};
};

void Sleep(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

TEST_F(Directory, ACodeIsOwnedByOneServerAndOthersAreSentToIt) {
    auto a = Home("ws://127.0.0.1:1111/"), b = Home("ws://127.0.0.1:2222/");
    std::string why;
    auto log = a->Create("K7MX2P", why);
    ASSERT_TRUE(log) << why;
    EXPECT_FALSE(b->Create("K7MX2P", why));
    EXPECT_EQ(why, "the code is in use");
    const auto found = b->Locate("K7MX2P");
    EXPECT_EQ(found.where, Where::Elsewhere);
    EXPECT_EQ(found.url, "ws://127.0.0.1:1111/");
    // While the owner renews, its lease outlives its length and nobody can take the room.
    ASSERT_TRUE(log->Append(1, "one"));
    // Four rounds of 0.25 s make 1 s, longer than the 0.6 s lease, so the room is still held only
    // if the renewals extend it. Renew returns the codes that were lost; an empty list means all
    // are kept.
    for (int i = 0; i < 4; ++i) {
        Sleep(0.25);
        EXPECT_TRUE(a->Renew({"K7MX2P"}).empty());
    }
    EXPECT_FALSE(b->TakeOver("K7MX2P", why));
    EXPECT_EQ(b->Locate("K7MX2P").where, Where::Elsewhere);
    EXPECT_EQ(b->Locate("QQQQQQ").where, Where::Nowhere);
    EXPECT_FALSE(b->TakeOver("QQQQQQ", why));
    EXPECT_EQ(why, "no such room");
}

TEST_F(Directory, ARoomWhoseLeaseRanOutIsTakenOverAndItsOldOwnerIsFenced) {
    auto a = Home("ws://127.0.0.1:1111/"), b = Home("ws://127.0.0.1:2222/");
    std::string why;
    auto oldLog = a->Create("K7MX2P", why);
    ASSERT_TRUE(oldLog) << why;
    for (int v = 1; v <= 3; ++v) ASSERT_TRUE(oldLog->Append(v, "record " + std::to_string(v)));
    EXPECT_FALSE(oldLog->Append(5, "a gap")) << "a version after a missing one is refused";
    // The owner stops renewing (cut off, or dead): once its lease runs out the room is an orphan.
    Sleep(0.8);
    EXPECT_EQ(b->Locate("K7MX2P").where, Where::Orphan);
    auto taken = b->TakeOver("K7MX2P", why);
    ASSERT_TRUE(taken) << why;
    // The records come back in version order, and the refused version 5 left no trace among them.
    EXPECT_EQ(taken->records, (std::vector<std::string>{"record 1", "record 2", "record 3"}));
    EXPECT_EQ(a->Locate("K7MX2P").url, "ws://127.0.0.1:2222/");
    // The old owner comes back: its append is refused and its renewal says the room is lost.
    EXPECT_FALSE(oldLog->Append(4, "from the old owner"));
    EXPECT_EQ(a->Renew({"K7MX2P"}), std::vector<std::string>{"K7MX2P"});
    // The same version was just refused to the old owner, so its number was not the reason:
    // version 4 is next in line, and only the present owner may write it.
    ASSERT_TRUE(taken->log->Append(4, "record 4"));
    const auto entries = Stream("K7MX2P");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[3].record, "record 4");
    EXPECT_EQ(entries[0].server, "ws://127.0.0.1:1111/");
    EXPECT_EQ(entries[3].server, "ws://127.0.0.1:2222/");
    // Version v is at index v - 1: entries[2] is the first owner's last record, entries[3] the
    // taker's first.
    EXPECT_LT(entries[2].fence, entries[3].fence) << "the taker appends under a higher lease number";
    // A third server takes it from the second in turn, with a higher number still.
    Sleep(0.8);
    auto c = Home("ws://127.0.0.1:3333/");
    auto again = c->TakeOver("K7MX2P", why);
    ASSERT_TRUE(again) << why;
    EXPECT_FALSE(taken->log->Append(5, "from the second owner"));
    ASSERT_TRUE(again->log->Append(5, "record 5"));
    // `entries` was read before this takeover and still ends at version 4; the stream is read
    // again to reach version 5 at index 4.
    EXPECT_LT(entries[3].fence, Stream("K7MX2P")[4].fence);
}

TEST_F(Directory, AServerStartedAgainTakesBackItsOwnRoomsAtOnce) {
    std::string why;
    // A lease of 30 s cannot run out during the test, so the takeover below does not come from an
    // expired lease.
    auto before = Home("ws://127.0.0.1:1111/", 30);
    auto log = before->Create("K7MX2P", why);
    ASSERT_TRUE(log && log->Append(1, "one")) << why;
    // The same address in a new process: the lease is its own life's before, not another server's.
    auto after = Home("ws://127.0.0.1:1111/", 30);
    EXPECT_EQ(after->Locate("K7MX2P").where, Where::Orphan);
    auto taken = after->TakeOver("K7MX2P", why);
    ASSERT_TRUE(taken) << why;
    // The old log is fenced even though both lives advertise one address. Version 2 is then
    // accepted from the new life, so the refusal was not about the number.
    EXPECT_FALSE(log->Append(2, "two"));
    EXPECT_TRUE(taken->log->Append(2, "two"));
}

TEST_F(Directory, AClosedRoomIsNoLongerFoundAndItsCodeIsNotClaimedAgain) {
    auto a = Home("ws://127.0.0.1:1111/"), b = Home("ws://127.0.0.1:2222/");
    std::string why;
    auto log = a->Create("K7MX2P", why);
    ASSERT_TRUE(log && log->Append(1, "one"));
    a->Archive("K7MX2P");
    Sleep(0.8);
    // The wait went past the 0.6 s lease, which for an open room would give Orphan; a closed one
    // is Nowhere.
    EXPECT_EQ(b->Locate("K7MX2P").where, Where::Nowhere);
    EXPECT_FALSE(b->TakeOver("K7MX2P", why));
    // Nowhere does not mean that a code is free: Create still refuses it.
    EXPECT_FALSE(b->Create("K7MX2P", why));
    EXPECT_EQ(Stream("K7MX2P").size(), 1u) << "the closed room's log is kept";
}

TEST_F(Directory, AnAppendWaitsForARestartedRedisAndLosesNothing) {
    // A server of its own with the append-only file on, so that the room and its first record
    // outlive the shutdown.
    test::RedisServer kept("directory_redis_aof", true);
    ASSERT_TRUE(kept.Start());
    RedisHomeOptions o;
    o.redis = kept.Address();
    o.advertise = "ws://127.0.0.1:1111/";
    // Long enough to cover the 0.5 s pause and the restart; the append can only wait while its
    // lease lasts.
    o.leaseSeconds = 5;
    o.seedKey = fair::Bytes32{};
    std::string why;
    auto home = MakeRedisHome(o, why);
    ASSERT_TRUE(home) << why;
    auto log = home->Create("K7MX2P", why);
    ASSERT_TRUE(log && log->Append(1, "one"));
    kept.Shutdown();
    // Redis has to come back from another thread, because the append below blocks this one until
    // it does.
    std::thread restart([&] {
        Sleep(0.5);
        kept.Start();
    });
    EXPECT_TRUE(log->Append(2, "two")) << "the append waits for Redis within its lease";
    restart.join();
    EXPECT_TRUE(home->Renew({"K7MX2P"}).empty());
    Redis r(kept.Address());
    std::vector<StreamEntry> entries;
    ASSERT_TRUE(ReadRoomStream(r, "ludo:", "K7MX2P", entries, why)) << why;
    // Exactly two entries: the append that waited was neither lost nor written twice.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].record, "two");
}

TEST_F(Directory, WithRedisGoneNoCodeIsClaimedAndRoomsAreUnreachableNotMissing) {
    auto a = Home("ws://127.0.0.1:1111/");
    std::string why;
    ASSERT_TRUE(a->Create("K7MX2P", why));
    redis_.Shutdown();
    EXPECT_EQ(a->Locate("K7MX2P").where, Where::Unreachable) << "a player is told to try again, not that there is no room";
    EXPECT_FALSE(a->Create("QQQQQQ", why));
    // Create returns null both for a taken code and for a Redis that is gone, so `why` has to tell
    // the two apart.
    EXPECT_NE(why, "the code is in use");
    EXPECT_FALSE(why.empty());
}

TEST_F(Directory, WithoutTheServersSeedKeyNoRoomIsKeptInRedis) {
    // The options are filled in by hand because Home sets a key. Redis is running here, so the
    // missing key is what gets refused.
    RedisHomeOptions o;
    o.redis = redis_.Address();
    o.advertise = "ws://127.0.0.1:1111/";
    std::string why;
    EXPECT_FALSE(MakeRedisHome(o, why));
    EXPECT_NE(why.find("--seed-key-file"), std::string::npos) << why;
}

TEST(RedisUrl, OnlyHostAndPortAreTaken) {
    struct Case {
        const char* url;
        bool ok;
        const char* host;
        int port;
    };
    // A missing port becomes 6379, the brackets of an IPv6 host are dropped and a lone trailing
    // slash is allowed. Credentials, a database path, another scheme, an empty host, an unclosed
    // bracket and a port of 0 or above 65535 are refused.
    const Case cases[] = {
        {"redis://127.0.0.1:6380", true, "127.0.0.1", 6380},
        {"redis://localhost", true, "localhost", 6379},
        {"redis://[::1]:7000/", true, "::1", 7000},
        {"redis://:secret@127.0.0.1:6379", false, "", 0},
        {"redis://127.0.0.1:0", false, "", 0},
        {"redis://127.0.0.1:99999", false, "", 0},
        {"redis://127.0.0.1:6379/0", false, "", 0},
        {"http://127.0.0.1:6379", false, "", 0},
        {"redis://", false, "", 0},
        {"redis://[::1", false, "", 0},
    };
    for (const auto& c : cases) {
        std::string why;
        auto a = ParseRedisUrl(c.url, why);
        EXPECT_EQ(a.has_value(), c.ok) << c.url;
        // Host and port are compared only for an accepted URL; a refused one has no address to
        // read, and its row's host and port are fillers.
        if (a && c.ok) {
            EXPECT_EQ(a->host, c.host) << c.url;
            EXPECT_EQ(a->port, c.port) << c.url;
        }
        if (!c.ok) {
            EXPECT_FALSE(why.empty()) << c.url;
        }
    }
}

}  // namespace
}  // namespace ludo::server
