// The game server over real sockets on loopback: games played to the end by the game's own
// client (also over wss://), a client dropped mid-turn and a server killed mid-game coming back,
// a create sent again, limits.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include <boost/asio.hpp>
// GCC 12 sees boost::optional in beast's request parser as maybe uninitialized once the test's
// own websocket server inlines it under the sanitizers; it is set before every read.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#pragma GCC diagnostic pop

#include "engine/devices.hpp"
#include "fair/check.hpp"
#include "fair/room_log.hpp"
#include "fair/scheme.hpp"
#include "fresh_folder.hpp"
#include "online/clients/game_server_client.hpp"
#include "server/room.hpp"
#include "server/scripted_player.hpp"
#include "server/server.hpp"

namespace ludo::server {
namespace {

using online::GameServerClient;
using test::FreshFolder;
using online::RoomEvent;

// Drains the main-thread queue until `done` holds or `seconds` pass.
bool Pump(engine::MainThreadQueue& q, const std::function<bool()>& done, double seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        q.Drain();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    q.Drain();
    return done();
}

// A player that plays its own turns as soon as the server says they are its.
using Player = test::ScriptedPlayer;

ServerOptions TestOptions(const std::filesystem::path& data) {
    ServerOptions o;
    o.host = "127.0.0.1";
    o.port = 0;
    o.data = data;
    o.threads = 2;
    o.botDelaySeconds = 0;
    o.awaySeconds = 0.2;
    // The scripted players play far faster than people.
    o.limits.messagesPerSecond = 100000;
    o.limits.messageBurst = 100000;
    o.log = [](std::string_view) {};
    return o;
}

// Host and guest in a two-seat room, the game started.
void SeatTwo(engine::MainThreadQueue& q, Player& host, Player& guest) {
    online::RoomSettings s;
    s.seats = 2;
    host.client->Create(s, "Ana");
    ASSERT_TRUE(Pump(q, [&] { return !host.client->room().empty(); }));
    EXPECT_TRUE(online::IsRoomCode(host.client->room()));
    guest.client->Join(host.client->room(), "Bo");
    ASSERT_TRUE(Pump(q, [&] { return guest.client->seat() == 1; }));
    // The host starts once the guest's dice commitment is in, as a host waits for the seats to
    // fill: a commitment that comes after the start is refused, and on a loaded machine it may.
    ASSERT_TRUE(Pump(q, [&] {
        return std::any_of(host.events.begin(), host.events.end(),
                           [](const RoomEvent& e) { return e.kind == "dice_committed" && e.seat == 1; });
    }));
    host.client->Start();
}

TEST(GameServerLoopback, TwoClientsPlayARoomToTheEnd) {
    const auto data = FreshFolder("server_loopback_game");
    std::string why;
    auto server = Server::Start(TestOptions(data), why);
    ASSERT_TRUE(server) << why;
    engine::MainThreadQueue q;
    Player host(q, server->Url()), guest(q, server->Url());
    SeatTwo(q, host, guest);
    // The game's last event is the seed's reveal, after its end.
    auto revealed = [](const Player& p) { return !p.events.empty() && p.events.back().kind == "seed_revealed"; };
    ASSERT_TRUE(Pump(q, [&] { return revealed(host) && revealed(guest); }, 120))
        << host.events.size() << " events; refusals: " << host.refusals.size() + guest.refusals.size();
    EXPECT_EQ(host.order, guest.order);
    EXPECT_EQ(host.order.size(), 2u);
    EXPECT_TRUE(host.refusals.empty() && guest.refusals.empty());
    // Both saw the same events in the same order from the guest's first on (the host also those
    // before: its own dice commitment, its guest taking a seat).
    ASSERT_FALSE(guest.events.empty());
    std::size_t from = 0;
    while (from < host.events.size() && host.events[from].version != guest.events[0].version) ++from;
    ASSERT_EQ(host.events.size() - from, guest.events.size());
    for (std::size_t i = 0; i < guest.events.size(); ++i) {
        EXPECT_EQ(host.events[from + i].version, guest.events[i].version);
        EXPECT_EQ(host.events[from + i].kind, guest.events[i].kind);
    }
    EXPECT_EQ(host.client->version(), guest.client->version());
}

// A loopback relay between one client and the server, which the test can cut: it can keep back
// what the server sends (lost with the connection), cut every connection, and turn new ones away.
class Relay {
public:
    explicit Relay(int serverPort)
        : target_(boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(serverPort)),
          acceptor_(ioc_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
        Accept();
        thread_ = std::thread([this] { ioc_.run(); });
    }
    ~Relay() {
        boost::asio::post(ioc_, [this] {
            boost::system::error_code ec;
            acceptor_.close(ec);
            CutNow();
        });
        work_.reset();
        thread_.join();
    }
    std::string Url() const { return "ws://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/"; }
    // What the server sends from now on is dropped, as if lost in a dying connection.
    void HoldReplies(bool hold) { hold_ = hold; }
    // New connections are closed at once while not admitted.
    void Admit(bool admit) { admit_ = admit; }
    void Cut() {
        std::promise<void> done;
        boost::asio::post(ioc_, [&] {
            CutNow();
            done.set_value();
        });
        done.get_future().wait();
    }

private:
    using tcp = boost::asio::ip::tcp;
    struct Pair {
        explicit Pair(boost::asio::io_context& ioc) : client(ioc), server(ioc) {}
        tcp::socket client, server;
        std::array<char, 16384> up{}, down{};
        void Close() {
            boost::system::error_code ec;
            client.close(ec);
            server.close(ec);
        }
    };
    void Accept() {
        acceptor_.async_accept([this](boost::system::error_code ec, tcp::socket s) {
            if (ec) return;
            auto p = std::make_shared<Pair>(ioc_);
            p->client = std::move(s);
            if (!admit_) {
                p->Close();
            } else {
                pairs_.push_back(p);
                p->server.async_connect(target_, [this, p](boost::system::error_code ec) {
                    if (ec) return p->Close();
                    Pump(p, p->client, p->server, p->up, false);
                    Pump(p, p->server, p->client, p->down, true);
                });
            }
            Accept();
        });
    }
    void Pump(std::shared_ptr<Pair> p, tcp::socket& from, tcp::socket& to, std::array<char, 16384>& buf, bool reply) {
        from.async_read_some(boost::asio::buffer(buf), [this, p, &from, &to, &buf, reply](boost::system::error_code ec, std::size_t n) {
            if (ec) return p->Close();
            if (reply && hold_) return Pump(p, from, to, buf, reply);
            boost::asio::async_write(to, boost::asio::buffer(buf.data(), n), [this, p, &from, &to, &buf, reply](boost::system::error_code ec, std::size_t) {
                if (ec) return p->Close();
                Pump(p, from, to, buf, reply);
            });
        });
    }
    void CutNow() {
        for (auto& p : pairs_) p->Close();
        pairs_.clear();
    }
    boost::asio::io_context ioc_;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_{ioc_.get_executor()};
    tcp::endpoint target_;
    tcp::acceptor acceptor_;
    std::vector<std::shared_ptr<Pair>> pairs_;
    std::atomic<bool> hold_{false}, admit_{true};
    std::thread thread_;
};

int Count(const std::vector<RoomEvent>& events, const std::string& kind, int seat) {
    return static_cast<int>(std::count_if(events.begin(), events.end(),
                                          [&](const RoomEvent& e) { return e.kind == kind && e.seat == seat; }));
}

TEST(GameServerLoopback, AClientDroppedMidTurnComesBackToItsSeatAndPlaysOn) {
    const auto data = FreshFolder("server_loopback_drop");
    auto o = TestOptions(data);
    o.awaySeconds = 3600;  // nothing is played on the clock: the seat waits for its owner
    std::string why;
    auto server = Server::Start(o, why);
    ASSERT_TRUE(server) << why;
    Relay relay(server->Port());
    engine::MainThreadQueue q;
    Player host(q, server->Url()), guest(q, relay.Url());
    guest.playing = false;  // the guest's first turn is played by the test
    SeatTwo(q, host, guest);
    // The game waits on the guest's roll.
    auto guestToRoll = [&] {
        if (guest.events.empty()) return false;
        const RoomEvent& e = guest.events.back();
        return (e.kind == "started" && e.turn == 1) || ((e.kind == "rolled" || e.kind == "moved") && e.next == 1);
    };
    ASSERT_TRUE(Pump(q, guestToRoll, 60));
    const std::int64_t seen = guest.client->version();
    // The guest rolls; the server settles it, but neither its event nor its answer reach the guest
    // before the connection dies.
    relay.HoldReplies(true);
    guest.client->Roll();
    ASSERT_TRUE(Pump(q, [&] { return Count(host.events, "rolled", 1) > 0 && host.events.back().version > seen; }));
    relay.Admit(false);
    relay.Cut();
    ASSERT_TRUE(Pump(q, [&] { return Count(host.events, "away", 1) == 1; }));
    ASSERT_TRUE(Pump(q, [&] { return guest.client->link() == GameServerClient::Link::Reconnecting; }));
    EXPECT_EQ(guest.client->version(), seen);
    // Let back in, the guest resumes its seat with what it missed and plays on to the end.
    guest.playing = true;
    relay.HoldReplies(false);
    relay.Admit(true);
    ASSERT_TRUE(Pump(q, [&] { return Count(host.events, "present", 1) == 1; }, 30));
    ASSERT_TRUE(Pump(q, [&] { return !host.order.empty() && !guest.order.empty(); }, 120));
    EXPECT_EQ(guest.client->seat(), 1);
    EXPECT_EQ(host.order, guest.order);
    // The roll sent before the drop was settled once, and the guest got its event through the
    // resume: it saw every event exactly once, in order, and no intention of it was refused (a roll
    // applied twice would be a roll out of turn or before a choice).
    auto at = [](const std::vector<RoomEvent>& events, std::int64_t v) {
        return std::find_if(events.begin(), events.end(), [&](const RoomEvent& e) { return e.version == v; });
    };
    ASSERT_NE(at(host.events, seen + 1), host.events.end());
    EXPECT_EQ(at(host.events, seen + 1)->kind, "rolled");
    EXPECT_EQ(at(host.events, seen + 1)->seat, 1);
    ASSERT_NE(at(guest.events, seen + 1), guest.events.end());
    EXPECT_EQ(at(guest.events, seen + 1)->face, at(host.events, seen + 1)->face);
    for (std::size_t i = 1; i < guest.events.size(); ++i)
        ASSERT_EQ(guest.events[i].version, guest.events[i - 1].version + 1) << "at event " << i;
    EXPECT_EQ(Count(host.events, "timeout", 1), 0);
    EXPECT_TRUE(guest.refusals.empty()) << guest.refusals.front();
    // The seed goes out right after the game's end: both have it once it has reached them.
    EXPECT_TRUE(Pump(q, [&] { return host.client->version() == guest.client->version(); }, 10));
    EXPECT_EQ(host.client->version(), guest.client->version());
}

// `ludo serve` in a process of its own, so that it can be killed.
struct ServeProcess {
    pid_t pid = -1;
    int port = 0;
    bool Start(const std::filesystem::path& data, int wantPort) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            const std::string listen = "127.0.0.1:" + std::to_string(wantPort);
            execl(LUDO_BINARY, LUDO_BINARY, "serve", "--listen", listen.c_str(), "--data", data.c_str(), "--threads", "2",
                  "--messages-per-second", "100000", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // "ludo serve: ready on ws://127.0.0.1:PORT/ ..."
        std::string seen;
        char c;
        while (read(fds[0], &c, 1) == 1) {
            seen += c;
            const auto at = seen.find("ready on ws://127.0.0.1:");
            if (at != std::string::npos && c == '/') {
                port = std::stoi(seen.substr(at + 24));
                break;
            }
        }
        // The rest of its output is read away so that it never blocks on a full pipe.
        std::thread([fd = fds[0]] {
            char buf[4096];
            while (read(fd, buf, sizeof buf) > 0) {
            }
            close(fd);
        }).detach();
        return port > 0;
    }
    void Kill(int sig) {
        if (pid <= 0) return;
        kill(pid, sig);
        int status;
        waitpid(pid, &status, 0);
        pid = -1;
    }
    ~ServeProcess() { Kill(SIGKILL); }
};

std::vector<std::string> ReadLog(const std::filesystem::path& file) {
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT record FROM events ORDER BY version", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

struct NoOutput : RoomOutput {
    void Send(PeerId, const std::string&) override {}
    void Drop(PeerId) override {}
    void Log(const std::string&) override {}
};
struct VectorLog : RoomLog {
    bool Append(std::int64_t, const std::string&) override { return true; }
};

TEST(GameServerLoopback, AServerKilledMidGameStartsAgainAndTheGameEndsAsItsLogReplays) {
    const auto data = FreshFolder("server_loopback_kill");
    ServeProcess serve;
    ASSERT_TRUE(serve.Start(data, 0));
    const std::string url = "ws://127.0.0.1:" + std::to_string(serve.port) + "/";
    engine::MainThreadQueue q;
    Player host(q, url), guest(q, url);
    SeatTwo(q, host, guest);
    ASSERT_TRUE(Pump(q, [&] { return guest.events.size() >= 30; }, 60));
    serve.Kill(SIGKILL);
    const std::int64_t seenBefore = host.client->version();
    ASSERT_TRUE(Pump(q, [&] { return host.client->link() == GameServerClient::Link::Reconnecting; }, 10));
    ASSERT_TRUE(serve.Start(data, serve.port));
    // Both clients come back by themselves and play on to the end.
    ASSERT_TRUE(Pump(q, [&] { return !host.order.empty() && !guest.order.empty(); }, 120));
    EXPECT_GT(host.client->version(), seenBefore);
    EXPECT_EQ(host.order, guest.order);
    serve.Kill(SIGTERM);
    // The log, replayed through the core, ends the same way.
    const auto records = ReadLog(data / "rooms" / (host.client->room() + ".sqlite"));
    ASSERT_FALSE(records.empty());
    NoOutput out;
    Room replay(host.client->room(), RoomTimes{}, out, std::make_unique<VectorLog>(), nullptr);
    std::string why;
    ASSERT_TRUE(replay.Restore(records, 0, why)) << why;
    EXPECT_TRUE(replay.over());
    EXPECT_EQ(replay.order(), host.order);
}

// The room's log as a player's game fetches it after the game, read for the check.
std::optional<fair::RoomLog> FetchLog(engine::MainThreadQueue& q, GameServerClient& client, std::string& why) {
    std::optional<std::string> text;
    bool answered = false;
    client.RequestRoomLog([&](std::optional<std::string> log, const std::string& w) {
        answered = true;
        text = std::move(log);
        why = w;
    });
    if (!Pump(q, [&] { return answered; }, 20) || !text) return std::nullopt;
    return fair::ReadRoomLog(*text, why);
}

TEST(GameServerLoopback, EveryRollOfAGameChecksOutForBothPlayersAndALogTheyWereNotShownIsCaught) {
    const auto data = FreshFolder("server_loopback_dice");
    std::string why;
    auto server = Server::Start(TestOptions(data), why);
    ASSERT_TRUE(server) << why;
    engine::MainThreadQueue q;
    Player host(q, server->Url()), guest(q, server->Url());
    SeatTwo(q, host, guest);
    // While the game is on, its seed is kept where only the server's user may read it.
    const auto seedFile = data / "seeds" / (host.client->room() + ".seed");
    struct stat st {};
    ASSERT_EQ(::stat(seedFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto revealed = [](const Player& p) { return !p.events.empty() && p.events.back().kind == "seed_revealed"; };
    ASSERT_TRUE(Pump(q, [&] { return revealed(host) && revealed(guest); }, 120));
    EXPECT_TRUE(host.refusals.empty() && guest.refusals.empty());
    EXPECT_EQ(host.client->diceFault(), "");
    // Both seats gave their secrets, and every roll of a seat's own carried its link.
    int rolls = 0, linked = 0;
    for (const RoomEvent& e : host.events) {
        if (e.kind == "dice_key") {
            EXPECT_EQ(e.keySeats, (std::vector<int>{0, 1}));
        }
        if (e.kind != "rolled") continue;
        ++rolls;
        EXPECT_EQ(e.by == "seat", !e.link.empty());
        linked += !e.link.empty();
    }
    EXPECT_GT(linked, 10);
    // Each player's game fetches the log and checks every roll; it is what each was shown.
    for (Player* p : {&host, &guest}) {
        const auto log = FetchLog(q, *p->client, why);
        ASSERT_TRUE(log) << why;
        const fair::CheckResult check = fair::CheckRoomLog(*log, ServerBoard(2));
        EXPECT_EQ(check.Summary(), "All " + std::to_string(rolls) + " rolls check out");
        EXPECT_EQ(p->client->Disagreement(*log), "");
    }
    // The seed is no longer kept; the finished game's log is, for `ludo verify`.
    EXPECT_FALSE(std::filesystem::exists(seedFile));
    std::ifstream kept(data / "logs" / (host.client->room() + ".json"));
    const std::string keptText((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    const auto keptLog = fair::ReadRoomLog(keptText, why);
    ASSERT_TRUE(keptLog) << why;
    EXPECT_TRUE(fair::CheckRoomLog(*keptLog, ServerBoard(2)).ok);
    // A server that hands out another log than the game it played is caught even where that log
    // is consistent in itself: another seed, or a face changed.
    auto tampered = *keptLog;
    for (auto& e : tampered.events)
        if (e.kind == fair::EventKind::SeedCommit) e.commitment[0] ^= 1;
    EXPECT_EQ(guest.client->Disagreement(tampered), "the log's seed commitment is not the one the server showed this game");
    tampered = *keptLog;
    for (auto& e : tampered.events)
        if (e.kind == fair::EventKind::Roll && e.n == 7) e.face = e.face % 6 + 1;
    EXPECT_NE(guest.client->Disagreement(tampered).find("roll 7 in the log"), std::string::npos);
    const fair::CheckResult check = fair::CheckRoomLog(tampered, ServerBoard(2));
    EXPECT_FALSE(check.ok);
    EXPECT_EQ(check.failedRoll, 7);
}

// A server that reveals a seed other than the one it committed to, and shows a secret for the
// player's seat that the player never drew: it plays one room with one client, by script.
struct CheatingServer {
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::acceptor acceptor{ioc, {boost::asio::ip::make_address("127.0.0.1"), 0}};
    std::thread thread;
    std::vector<std::string> gotten;  // what the client sent
    explicit CheatingServer(std::vector<std::string> script) {
        thread = std::thread([this, script = std::move(script)] {
            boost::asio::ip::tcp::socket socket(ioc);
            acceptor.accept(socket);
            boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws(std::move(socket));
            ws.accept();
            boost::beast::flat_buffer buffer;
            boost::beast::error_code ec;
            // The create, then the seat's dice commitment: then the script.
            for (int i = 0; i < 2 && !ec; ++i) {
                if (i == 1) ws.write(boost::asio::buffer(script[0]), ec);
                ws.read(buffer, ec);
                gotten.push_back(boost::beast::buffers_to_string(buffer.data()));
                buffer.consume(buffer.size());
            }
            for (std::size_t i = 1; i < script.size() && !ec; ++i) ws.write(boost::asio::buffer(script[i]), ec);
            while (!ec) ws.read(buffer, ec), buffer.consume(buffer.size());
        });
    }
    ~CheatingServer() { thread.join(); }
    std::string Url() const { return "ws://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()) + "/"; }
};

TEST(GameServerLoopback, AServerWhoseDiceDoNotMatchWhatItCommittedToIsCaughtByThePlayersGame) {
    fair::Bytes32 seed{};
    seed.fill(7);
    const std::string committed = fair::Hex(fair::SeedCommitment(seed));
    struct Case {
        const char* name;
        std::string event;  // sent after the created answer
        const char* fault;
    };
    fair::Bytes32 other{};
    other.fill(8);
    const std::vector<Case> cases = {
        {"a seed that is not the one committed to",
         R"({"type":"event","room":"K7MX2P","version":4,"kind":"seed_revealed","seed":")" + fair::Hex(other) + "\"}",
         "the seed the server revealed does not match the commitment it made when the room opened"},
        {"a secret for the player's seat that it never drew",
         R"({"type":"event","room":"K7MX2P","version":4,"kind":"dice_revealed","seat":0,"secret":")" + fair::Hex(other) + "\"}",
         "the server shows a secret for this seat that is not the one this game drew"},
        {"a second seed commitment",
         R"({"type":"event","room":"K7MX2P","version":4,"kind":"seed_committed","commitment":")" + fair::Hex(other) + "\"}",
         "the server showed a second seed commitment for this room"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheatingServer cheat({R"({"type":"created","room":"K7MX2P","seat":0,"secret":"00","version":3,"state":{"phase":"lobby","dice":{"commitment":")" +
                                  committed + "\"}}}",
                              c.event});
        engine::MainThreadQueue q;
        Player p(q, cheat.Url());
        std::vector<std::string> faults;
        p.client->onDiceFault.Subscribe([&](const std::string& why) { faults.push_back(why); });
        p.client->Create({}, "Ana");
        ASSERT_TRUE(Pump(q, [&] { return !faults.empty(); }, 10));
        EXPECT_EQ(faults[0], c.fault);
        p.client.reset();
        ASSERT_EQ(cheat.gotten.size(), 2u);
        // The player's game committed before anything of its own was shown.
        EXPECT_NE(cheat.gotten[1].find("\"type\":\"dice_commit\""), std::string::npos) << cheat.gotten[1];
    }
}

// A bare WebSocket client, for what the game's client never sends.
struct RawClient {
    boost::asio::io_context ioc;
    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws{ioc};
    boost::beast::flat_buffer buffer;
    explicit RawClient(int port) {
        boost::asio::ip::tcp::endpoint ep(boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
        ws.next_layer().connect(ep);
        ws.handshake("127.0.0.1", "/");
    }
    void Send(const std::string& text) {
        boost::beast::error_code ec;
        ws.write(boost::asio::buffer(text), ec);
    }
    // The next message, or null after `seconds` (or when the connection closed: "closed").
    nlohmann::json Read(double seconds = 5) {
        nlohmann::json got;
        bool done = false;
        ws.async_read(buffer, [&](boost::beast::error_code ec, std::size_t) {
            done = true;
            if (ec) {
                got = "closed";
                return;
            }
            got = nlohmann::json::parse(boost::beast::buffers_to_string(buffer.data()));
            buffer.consume(buffer.size());
        });
        ioc.restart();
        ioc.run_for(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)));
        if (!done) {
            boost::beast::get_lowest_layer(ws).cancel();
            ioc.restart();
            ioc.run();
        }
        return got;
    }
};

TEST(GameServerLoopback, EachLimitIsAClearErrorAndALogLine) {
    const auto data = FreshFolder("server_loopback_limits");
    std::vector<std::string> lines;
    std::mutex linesMutex;
    auto o = TestOptions(data);
    o.limits = Limits{};
    o.limits.roomsPerAddress = 2;
    o.limits.wrongCodesPerAddress = 3;
    o.limits.wrongCodeDelaySeconds = 0.05;
    o.log = [&](std::string_view line) {
        std::lock_guard lock(linesMutex);
        lines.emplace_back(line);
    };
    std::string why;
    auto server = Server::Start(o, why);
    ASSERT_TRUE(server) << why;
    auto logged = [&](const std::string& part) {
        std::lock_guard lock(linesMutex);
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    {  // message size
        RawClient c(server->Port());
        c.Send(R"({"type":"ping","pad":")" + std::string(5000, 'x') + "\"}");
        auto a = c.Read();
        EXPECT_EQ(a["reason"], "too_large") << a.dump();
        EXPECT_EQ(c.Read(), "closed");
        EXPECT_TRUE(logged("closed: The message is longer than 4096 bytes"));
    }
    {  // messages a second
        RawClient c(server->Port());
        for (int i = 0; i < 80; ++i) c.Send(R"({"type":"ping"})");
        bool limited = false;
        for (int i = 0; i < 80 && !limited; ++i) {
            auto a = c.Read(2);
            if (a.is_null() || a == "closed") break;
            limited = a.value("reason", "") == "rate_limited";
        }
        EXPECT_TRUE(limited);
        EXPECT_TRUE(logged("rate-limited"));
    }
    std::string code;
    {  // rooms per address
        RawClient a(server->Port()), b(server->Port()), c(server->Port());
        a.Send(R"({"type":"create","seats":2})");
        code = a.Read()["room"];
        b.Send(R"({"type":"create","seats":2})");
        EXPECT_EQ(b.Read()["type"], "created");
        c.Send(R"({"type":"create","seats":2})");
        EXPECT_EQ(c.Read()["reason"], "too_many_rooms");
        EXPECT_TRUE(logged("127.0.0.1 has 2 open rooms"));
        // Join attempts: each wrong code is answered late; after three, the right one is refused too.
        RawClient j(server->Port());
        for (const char* wrong : {"ZZZZZZ", "YYYYYY", "XXXXXX"}) {
            j.Send(std::string(R"({"type":"join","room":")") + wrong + "\"}");
            EXPECT_EQ(j.Read()["reason"], "no_such_room");
        }
        j.Send(R"({"type":"join","room":")" + code + "\"}");
        EXPECT_EQ(j.Read()["reason"], "too_many_attempts");
        EXPECT_TRUE(logged("wrong codes or secrets"));
    }
    // Nothing of this stalled the server: a new connection still plays.
    RawClient ok(server->Port());
    ok.Send(R"({"type":"ping"})");
    EXPECT_EQ(ok.Read()["type"], "pong");
}

TEST(GameServerLoopback, ACreateSentAgainOnANewConnectionOpensNoSecondRoom) {
    const auto data = FreshFolder("server_loopback_create_again");
    auto o = TestOptions(data);
    o.limits.roomsPerAddress = 2;
    std::string why;
    auto server = Server::Start(o, why);
    ASSERT_TRUE(server) << why;
    const std::string create = R"({"type":"create","seats":2,"key":"0123456789abcdef0123456789abcdef"})";
    {  // The connection dies before the answer is read.
        RawClient a(server->Port());
        a.Send(create);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server->OpenRooms() < 1 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(server->OpenRooms(), 1);
    RawClient b(server->Port()), c(server->Port());
    b.Send(create);
    const nlohmann::json first = b.Read();
    ASSERT_EQ(first["type"], "created") << first.dump();
    EXPECT_EQ(first["repeat"], true);
    c.Send(create);
    const nlohmann::json second = c.Read();
    ASSERT_EQ(second["type"], "created") << second.dump();
    EXPECT_EQ(second["room"], first["room"]);
    EXPECT_EQ(second["secret"], first["secret"]);
    // b was the host until c came with the same create.
    EXPECT_EQ(b.Read()["reason"], "replaced");
    EXPECT_EQ(server->OpenRooms(), 1);
    // The room counted once against the address: another create opens a second room.
    RawClient d(server->Port());
    d.Send(R"({"type":"create","seats":2,"key":"fedcba9876543210fedcba9876543210"})");
    const nlohmann::json other = d.Read();
    ASSERT_EQ(other["type"], "created") << other.dump();
    EXPECT_NE(other["room"], first["room"]);
    EXPECT_EQ(server->OpenRooms(), 2);
}

// A certificate for 127.0.0.1 made for this run, and its key (never kept anywhere else).
bool MakeCertificate(const std::filesystem::path& dir, std::string& cert, std::string& key) {
    cert = (dir / "cert.pem").string();
    key = (dir / "key.pem").string();
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                                "-addext subjectAltName=IP:127.0.0.1 -keyout '" + key + "' -out '" + cert +
                                "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

TEST(GameServerLoopback, OverWssTheGamesClientPlaysARoomToTheEndAndAnUntrustedServerIsNotSpokenTo) {
    const auto data = FreshFolder("server_loopback_wss");
    std::string cert, key;
    ASSERT_TRUE(MakeCertificate(data, cert, key)) << "openssl could not make a certificate";
    auto o = TestOptions(data / "server");
    o.tlsCert = cert;
    o.tlsKey = key;
    std::string why;
    auto server = Server::Start(o, why);
    ASSERT_TRUE(server) << why;
    ASSERT_EQ(server->Url().rfind("wss://127.0.0.1:", 0), 0u) << server->Url();
    engine::MainThreadQueue q;
    {
        Player host(q, server->Url(), cert), guest(q, server->Url(), cert);
        SeatTwo(q, host, guest);
        ASSERT_TRUE(Pump(q, [&] { return !host.order.empty() && !guest.order.empty(); }, 120));
        EXPECT_EQ(host.order, guest.order);
        EXPECT_EQ(host.client->version(), guest.client->version());
    }
    {
        // A client that does not trust the certificate (the machine's CA store) never gets a room,
        // nor does one speaking plain ws:// to it.
        Player stranger(q, server->Url()), plain(q, "ws://127.0.0.1:" + std::to_string(server->Port()) + "/");
        const int before = server->OpenRooms();
        online::RoomSettings s;
        stranger.client->Create(s, "Cy");
        plain.client->Create(s, "Di");
        EXPECT_FALSE(Pump(q, [&] { return !stranger.client->room().empty() || !plain.client->room().empty(); }, 2));
        EXPECT_EQ(stranger.client->link(), GameServerClient::Link::Reconnecting);
        EXPECT_EQ(server->OpenRooms(), before);
    }
    // A key that is not the certificate's is refused at the start, naming it.
    std::string otherCert, otherKey;
    const auto other = data / "other";
    std::filesystem::create_directories(other);
    ASSERT_TRUE(MakeCertificate(other, otherCert, otherKey));
    auto wrong = TestOptions(data / "wrong");
    wrong.tlsCert = cert;
    wrong.tlsKey = otherKey;
    EXPECT_FALSE(Server::Start(wrong, why));
    EXPECT_EQ(why.rfind("cannot serve wss://: the key " + otherKey, 0), 0u) << why;
}

}  // namespace
}  // namespace ludo::server
