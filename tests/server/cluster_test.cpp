// Several `ludo serve` processes behind one room directory in a real redis-server, over loopback:
// guests are sent to their room's owner, one server is killed with SIGKILL mid-game and its rooms
// are taken over by the others and finish, each with the result of the replay of its stream, and
// no event a player saw is lost or differs from the stream. The rooms' dice seeds wait in Redis
// sealed under the servers' seed key, never in the clear.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "engine/devices.hpp"
#include "engine/json.hpp"
#include "engine/safe_file.hpp"
#include "fair/seal.hpp"
#include "online/clients/game_server_client.hpp"
#include "server/directory.hpp"
#include "server/redis_fixture.hpp"
#include "server/room.hpp"
#include "server/room_fixture.hpp"
#include "server/scripted_player.hpp"

namespace ludo::server {
namespace {

using online::GameServerClient;
using online::RoomEvent;
using Clock = std::chrono::steady_clock;

struct Serve {
    pid_t pid = -1;
    int port = 0;
    std::filesystem::path out;
    bool Start(const std::string& redis, const std::filesystem::path& folder, const std::filesystem::path& seedKey) {
        port = test::FreeLoopbackPort();
        out = folder / ("serve-" + std::to_string(port) + ".out");
        pid = test::Spawn({LUDO_BINARY, "serve", "--listen", "127.0.0.1:" + std::to_string(port), "--redis", redis,
                           "--seed-key-file", seedKey.string(), "--data", folder.string(), "--threads", "2", "--messages-per-second", "100000",
                           "--rooms-per-address", "1000", "--lease-seconds", "3"},
                          out);
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < end) {
            std::ifstream in(out);
            std::string text((std::istreambuf_iterator<char>(in)), {});
            if (text.find("ready on") != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    std::string Url() const { return "ws://127.0.0.1:" + std::to_string(port) + "/"; }
    ~Serve() { test::Stop(pid); }
};

// A player that takes a short while over each of its decisions, as people do, so that a game
// lasts long enough to be cut in the middle; it asks its room's server first, then the others.
std::unique_ptr<test::ScriptedPlayer> NewPlayer(engine::MainThreadQueue& q, const std::vector<std::string>& servers,
                                                std::size_t first) {
    test::ScriptedPlayer::Options o;
    o.url = servers[first % servers.size()];
    for (std::size_t i = 1; i < servers.size(); ++i) o.otherServers.push_back(servers[(first + i) % servers.size()]);
    o.maxBackoffSeconds = 0.4;
    o.think = std::chrono::milliseconds(15);
    return std::make_unique<test::ScriptedPlayer>(q, o);
}

struct Table {
    std::unique_ptr<test::ScriptedPlayer> host, guest;
    std::size_t server = 0;  // where the host created the room
    rules::Options rules;    // the room's house rules
};

bool Pump(engine::MainThreadQueue& q, std::vector<Table>& tables, const std::function<bool()>& done, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        q.Drain();
        for (auto& t : tables) {
            t.host->Tick();
            t.guest->Tick();
        }
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// Servers behind one Redis and two-seat rooms played by scripted players: each room is created on
// one server in turn and its guest asks the next server, which sends it to the owner. Every other
// room plays house rules.
class GameServerCluster : public ::testing::Test {
protected:
    void Begin(int servers, int rooms, bool appendOnly) {
        redis_ = std::make_unique<test::RedisServer>("cluster_redis", appendOnly);
        ASSERT_TRUE(redis_->Start()) << "redis-server did not start";
        folder_ = test::FreshFolder("cluster_serve");
        seedKey_ = fair::SystemRandom32();
        const auto keyFile = folder_ / "seed.key";
        ASSERT_TRUE(engine::WriteFileAtomically(keyFile, fair::Hex(seedKey_) + "\n", nullptr,
                                                engine::SafeFileWriter::kPrivate));
        for (int i = 0; i < servers; ++i) {
            serves_.push_back(std::make_unique<Serve>());
            ASSERT_TRUE(serves_.back()->Start(redis_->Url(), folder_, keyFile)) << "ludo serve did not start";
            urls_.push_back(serves_.back()->Url());
        }
        tables_.resize(static_cast<std::size_t>(rooms));
        for (int r = 0; r < rooms; ++r) {
            auto& t = tables_[static_cast<std::size_t>(r)];
            t.server = static_cast<std::size_t>(r) % urls_.size();
            t.host = NewPlayer(q_, urls_, t.server);
            t.guest = NewPlayer(q_, urls_, t.server + 1);
            online::RoomSettings s;
            s.seats = 2;
            // Every other room plays house rules, which a server taking it over plays on.
            if (r % 2 == 1) t.rules.leaveOnOne = true, t.rules.captureRollsAgain = false, t.rules.quick = 4;
            s.rules = t.rules;
            t.host->client->Create(s, "Ana");
        }
        ASSERT_TRUE(Pump(q_, tables_, [&] {
            for (auto& t : tables_)
                if (t.host->client->room().empty()) return false;
            return true;
        }, 60));
        std::set<std::string> codes;
        for (auto& t : tables_) {
            codes.insert(t.host->client->room());
            t.guest->client->Join(t.host->client->room(), "Bo");
        }
        EXPECT_EQ(codes.size(), tables_.size()) << "codes are unique across the servers";
        ASSERT_TRUE(Pump(q_, tables_, [&] {
            for (auto& t : tables_)
                if (t.guest->client->seat() != 1) return false;
            return true;
        }, 60));
        for (auto& t : tables_) t.host->client->Start();
        // Mid-game: every room has played a few turns.
        ASSERT_TRUE(Pump(q_, tables_, [&] {
            for (auto& t : tables_)
                if (t.host->client->version() < 12) return false;
            return true;
        }, 60));
        // Each room's seed waits in Redis sealed, opening only with the servers' key.
        Redis reader(redis_->Address());
        for (auto& t : tables_) {
            const std::string code = t.host->client->room();
            const RedisReply r = reader.Command({"GET", RoomKey("ludo:", code, "seed")});
            if (r.kind == RedisReply::Kind::Text) sealed_[code] = r.text;
        }
        EXPECT_FALSE(sealed_.empty()) << "no room's seed is kept in Redis mid-game";
    }

    // The sealed seed seen mid-game opens, with the servers' key alone, to the seed the room
    // revealed at its end; it holds nothing of that seed in the clear, and is gone now.
    void CheckSealedSeed(const std::string& code, const std::vector<StreamEntry>& entries, Redis& reader) {
        auto it = sealed_.find(code);
        if (it == sealed_.end()) return;
        std::string revealed;
        for (const auto& e : entries)
            if (auto rec = engine::ParseJson(e.record); rec && (*rec)["e"].value("kind", "") == "seed_revealed")
                revealed = (*rec)["e"].value("seed", "");
        ASSERT_EQ(revealed.size(), 64u);
        EXPECT_EQ(it->second.find(revealed), std::string::npos) << "the seed was kept in the clear";
        std::string why;
        const std::string where = RoomKey("ludo:", code, "seed");
        const auto opened = fair::Unseal(seedKey_, where, it->second, why);
        ASSERT_TRUE(opened) << why;
        EXPECT_EQ(fair::Hex(*opened), revealed);
        EXPECT_FALSE(fair::Unseal(fair::SystemRandom32(), where, it->second, why)) << "opened without the key";
        EXPECT_EQ(reader.Command({"EXISTS", where}).integer, 0) << "a revealed seed is still kept";
    }

    // Every game ends; each room's stream is one server's at a time, replays through the rules core
    // to the order its players saw, and holds every event they saw, none missing.
    void FinishAndCheck(const std::set<std::string>& killedRooms, const std::string& killedUrl) {
        ASSERT_TRUE(Pump(q_, tables_, [&] {
            for (auto& t : tables_)
                if (t.host->order.empty() || t.guest->order.empty()) return false;
            return true;
        }, 120)) << "not every game finished";
        Redis reader(redis_->Address());
        for (auto& t : tables_) {
            const std::string code = t.host->client->room();
            SCOPED_TRACE("room " + code);
            EXPECT_EQ(t.host->order, t.guest->order);
            std::vector<StreamEntry> entries;
            std::string why;
            ASSERT_TRUE(ReadRoomStream(reader, "ludo:", code, entries, why)) << why;
            // One server at a time: the lease number of the appending server never goes down.
            std::set<std::string> writers;
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (i > 0) {
                    EXPECT_LE(entries[i - 1].fence, entries[i].fence) << "version " << entries[i].version;
                }
                writers.insert(entries[i].server);
            }
            if (killedRooms.count(code)) {
                EXPECT_TRUE(writers.count(killedUrl)) << "the killed server wrote the start of the game";
                EXPECT_GE(writers.size(), 2u) << "another server took the room over";
            }
            CheckSealedSeed(code, entries, reader);
            std::vector<std::string> records, replayed;
            for (const auto& e : entries) records.push_back(e.record);
            testing::FakeOut out;
            Room room(code, RoomTimes{}, out, std::make_unique<testing::MemoryLog>(&replayed), nullptr);
            ASSERT_TRUE(room.Restore(records, 0, why)) << why;
            EXPECT_TRUE(room.over());
            EXPECT_EQ(room.state().rules, t.rules);
            EXPECT_EQ(room.order(), t.host->order);
            for (const test::ScriptedPlayer* p : {t.host.get(), t.guest.get()}) {
                std::int64_t last = 0;
                for (const auto& e : p->events) {
                    if (last > 0) {
                        EXPECT_EQ(e.version, last + 1) << "an event went missing";
                    }
                    last = e.version;
                    ASSERT_LE(e.version, static_cast<std::int64_t>(entries.size()));
                    auto rec = engine::ParseJson(entries[static_cast<std::size_t>(e.version - 1)].record);
                    ASSERT_TRUE(rec);
                    const auto& logged = (*rec)["e"];
                    EXPECT_EQ(logged.value("kind", ""), e.kind) << "version " << e.version;
                    EXPECT_EQ(logged.value("seat", -1), e.seat) << "version " << e.version;
                    if (e.kind == "rolled") {
                        EXPECT_EQ(logged.value("face", 0), e.face) << "version " << e.version;
                    }
                    if (e.kind == "moved") {
                        EXPECT_EQ(logged.value("to", -9), e.to) << "version " << e.version;
                    }
                }
            }
        }
    }

    std::unique_ptr<test::RedisServer> redis_;
    std::filesystem::path folder_;
    std::vector<std::unique_ptr<Serve>> serves_;
    fair::Bytes32 seedKey_{};
    std::map<std::string, std::string> sealed_;  // room code: its sealed seed in Redis mid-game
    std::vector<std::string> urls_;
    engine::MainThreadQueue q_;
    std::vector<Table> tables_;
};

TEST_F(GameServerCluster, AKilledServersRoomsAreTakenOverAndFinishWithNothingLost) {
    Begin(3, 50, false);
    if (HasFatalFailure()) return;
    std::set<std::string> killedRooms;
    for (auto& t : tables_)
        if (t.server == 0 && t.host->order.empty()) killedRooms.insert(t.host->client->room());
    ASSERT_FALSE(killedRooms.empty());
    test::Stop(serves_[0]->pid);
    FinishAndCheck(killedRooms, urls_[0]);
}

TEST_F(GameServerCluster, GamesGoOnThroughARestartOfRedis) {
    Begin(2, 10, true);
    if (HasFatalFailure()) return;
    // Redis stops as an operator stops it (its append-only file written) and comes back.
    // The players play on meanwhile: the servers hold their moves until Redis is back.
    const std::int64_t before = tables_[0].host->client->version();
    redis_->Shutdown();
    bool restarted = false;
    std::thread restart([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        restarted = redis_->Start();
    });
    Pump(q_, tables_, [] { return false; }, 1.5);
    restart.join();
    ASSERT_TRUE(restarted);
    FinishAndCheck({}, "");
    EXPECT_GT(tables_[0].host->client->version(), before + 10);
}

}  // namespace
}  // namespace ludo::server
