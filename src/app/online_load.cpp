// `ludo tool online-load`: bot clients that create and join rooms on a game server and play whole
// games through the protocol, for measuring the server: connections held, games finished,
// intentions refused and the move latency (an intention's send to its event's arrival). Its bots
// play the dice as the game's client does (commit, reveal, a link with each roll); the host of
// each room fetches the finished game's log and checks every roll, and the numbers drawn in the
// games that check out are tested for fairness.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "app/flags.hpp"
#include "app/tools.hpp"
#include "fair/check.hpp"
#include "fair/room_log.hpp"
#include "fair/scheme.hpp"
#include "online/clients/game_protocol.hpp"
#include "server/room.hpp"

namespace ludo::app {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

struct Endpoint {
    std::string host, port;
};

// "ws://HOST:PORT/" (the path is ignored); nullopt otherwise.
std::optional<Endpoint> ParseEndpoint(const std::string& url) {
    const std::string scheme = "ws://";
    if (url.rfind(scheme, 0) != 0 || url.size() > 200) return std::nullopt;
    std::string rest = url.substr(scheme.size());
    rest = rest.substr(0, rest.find('/'));
    const auto colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == rest.size()) return std::nullopt;
    Endpoint e{rest.substr(0, colon), rest.substr(colon + 1)};
    if (e.host.size() >= 2 && e.host.front() == '[' && e.host.back() == ']') e.host = e.host.substr(1, e.host.size() - 2);
    if (e.port.size() > 5 || e.port.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return e;
}

struct LoadOptions {
    std::vector<Endpoint> servers;  // one room directory's servers; each room's clients spread over them
    int rooms = 100, seats = 4, threads = 2, thinkMs = 100;
    double seconds = 30;
};

struct Totals {
    std::atomic<long> connected{0}, mostConnected{0}, games{0}, refused{0}, intentions{0}, drops{0}, resumed{0},
        lost{0};
    std::mutex mutex;
    std::vector<float> latencyMs;
    // Recovery: when the first connection dropped, and when the last client and room came back.
    std::atomic<double> firstDrop{-1}, lastResumed{-1}, lastRoomBack{-1};
    std::atomic<long> redirects{0};
    // The dice: finished games checked from their logs, and the numbers drawn in those that check out.
    std::atomic<long> checked{0}, notChecked{0};
    std::array<std::atomic<long long>, 6> drawn{};
    std::string firstFault;  // under mutex
};

// The chance of a chi-square this large or larger with 5 degrees of freedom.
double ChiSquareP5(double x) {
    return std::erfc(std::sqrt(x / 2)) + std::sqrt(2 * x / M_PI) * std::exp(-x / 2) * (1 + x / 3);
}

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void Later(std::atomic<double>& slot, double v) {
    double cur = slot.load();
    while (v > cur && !slot.compare_exchange_weak(cur, v)) {
    }
}

struct Group;

// A seat's own rolls in one game are far fewer (a chain is drawn for each game).
constexpr int kLoadChainLinks = 512;

// One bot client: one connection, one seat.
struct Bot : std::enable_shared_from_this<Bot> {
    Bot(asio::io_context& ioc, Group& g, int index, asio::ip::address local);
    asio::io_context& ioc;
    Group& group;
    int index;
    asio::ip::address local;
    std::unique_ptr<websocket::stream<beast::tcp_stream>> ws;
    beast::flat_buffer buffer;
    std::deque<std::string> out;
    bool writing = false, open = false;
    asio::steady_timer timer;
    std::mt19937 rng{std::random_device{}()};
    std::string room, secret;
    int seat = -1;
    std::int64_t version = 0, seq = 0;
    bool awaitingAnswer = false;
    Clock::time_point sentAt;
    bool measuring = false;
    bool droppedOnce = false, awaitingResume = false;
    // Several servers: the one this bot asks first, and the owner a redirect sent it to.
    std::size_t home = 0;
    std::optional<Endpoint> sentTo, redirectTo;
    std::string pendingJoin;  // a join not answered yet, sent again on a new connection
    std::vector<float> latency;
    // Whose turn it is and, when this seat must choose, among which pieces (from the events).
    int toPlay = -1;
    std::vector<int> choice;
    bool replaying = false;  // events a resume brought: followed, not acted on
    // The seat's dice, as the game's client plays them.
    std::optional<fair::SeatDice> dice;
    fair::Bytes32 lastLink{};
    bool keyFixed = false, awaitingLog = false;
    // The room took this seat's commitment (one that came after the start was refused: the seat
    // then rolls without links), and this seat's reveal went out.
    bool committed = false, revealSent = false;
    void DrawDice() {
        dice.emplace(kLoadChainLinks);
        lastLink = dice->ChainEnd();
        keyFixed = false;
        committed = false;
        revealSent = false;
        Send(nlohmann::json{{"type", "dice_commit"},
                            {"commitment", fair::Hex(dice->Commitment(room, seat))},
                            {"chainEnd", fair::Hex(dice->ChainEnd())}}
                 .dump());
    }
    void DiceFromState(const nlohmann::json& st) {
        if (!st.contains("dice") || !st["dice"].is_object()) return;
        keyFixed = st["dice"].contains("key");
        for (const auto& s : st["dice"].value("seats", nlohmann::json::array())) {
            if (s.value("seat", -1) != seat) continue;
            committed = true;
            revealSent = s.value("revealed", false);
            if (s.contains("lastLink")) fair::FromHex(s["lastLink"].get<std::string>(), lastLink);
        }
        // A reveal lost in a drop goes out again while the key waits for it.
        if (committed && !revealSent && !keyFixed && st.value("phase", "") == "playing") Reveal();
    }
    void Reveal() {
        if (!dice || revealSent) return;
        revealSent = true;
        Send(nlohmann::json{{"type", "dice_reveal"}, {"secret", fair::Hex(dice->Secret())}}.dump());
    }
    void CheckLog(const nlohmann::json& log);
    void Resync() {
        if (toPlay != seat) return;
        if (!choice.empty()) {
            const int p = choice[0];
            Think([this, p] { Intend("choose", p); });
        } else {
            Think([this] { Intend("roll"); });
        }
    }

    void Connect();
    void OnOpen();
    void Read();
    void OnMessage(const std::string& text);
    void Send(std::string text) {
        out.push_back(std::move(text));
        if (!writing) WriteNext();
    }
    void WriteNext() {
        if (out.empty() || !open) return;
        writing = true;
        ws->text(true);
        ws->async_write(asio::buffer(out.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->writing = false;
            if (ec) return;
            self->out.pop_front();
            self->WriteNext();
        });
    }
    void Intend(const std::string& type, int piece = -1);
    void Think(std::function<void()> fn);
    void Dropped();
    void MaybePlay(const nlohmann::json& state);
};

// A room's bots: the host creates, the others join, the host starts; after a game they play again.
struct Group {
    explicit Group(asio::io_context& ioc) : strand(asio::make_strand(ioc)) {}
    // Every bot of a room runs on this strand, so that they may call each other.
    asio::strand<asio::io_context::executor_type> strand;
    LoadOptions* options = nullptr;
    Totals* totals = nullptr;
    Clock::time_point t0;
    std::vector<std::shared_ptr<Bot>> bots;
    std::atomic<bool> stopping{false};
    int seatedSeen = 0;
    std::mutex mutex;  // the bots of a group may run on different threads
    bool playingAgain = false;
    bool backAfterDrop = false;
    double droppedAt = -1, backAt = -1;  // the room's first drop, and its first move after it
};

Bot::Bot(asio::io_context& ioc, Group& g, int index, asio::ip::address local)
    : ioc(ioc), group(g), index(index), local(local), timer(g.strand) {}

void Bot::Think(std::function<void()> fn) {
    if (replaying) return;
    std::uniform_int_distribution<int> spread(group.options->thinkMs / 2, group.options->thinkMs * 3 / 2 + 1);
    timer.expires_after(std::chrono::milliseconds(spread(rng)));
    timer.async_wait([self = shared_from_this(), fn = std::move(fn)](beast::error_code ec) {
        if (!ec && !self->group.stopping) fn();
    });
}

void Bot::Intend(const std::string& type, int piece) {
    nlohmann::json j{{"type", type}, {"seq", ++seq}};
    if (piece >= 0) j["piece"] = piece;
    if (type == "roll" && dice && committed && dice->ContinueAfter(lastLink))
        if (auto link = dice->NextLink()) j["link"] = fair::Hex(*link);
    sentAt = Clock::now();
    measuring = type == "roll" || type == "choose";
    ++group.totals->intentions;
    Send(j.dump());
}

void Bot::Connect() {
    ws = std::make_unique<websocket::stream<beast::tcp_stream>>(group.strand);
    auto& sock = beast::get_lowest_layer(*ws).socket();
    beast::error_code ec;
    sock.open(local.is_v6() ? tcp::v6() : tcp::v4(), ec);
    if (!ec && local.is_loopback()) sock.bind(tcp::endpoint(local, 0), ec);
    const Endpoint& to = sentTo ? *sentTo : group.options->servers[home];
    auto results = tcp::resolver(ioc).resolve(to.host, to.port, ec);
    if (ec || results.empty()) return Dropped();
    beast::get_lowest_layer(*ws).expires_after(std::chrono::seconds(10));
    beast::get_lowest_layer(*ws).socket().async_connect(*results.begin(), [self = shared_from_this()](beast::error_code ec) {
        if (ec) return self->Dropped();
        beast::error_code e2;
        beast::get_lowest_layer(*self->ws).socket().set_option(tcp::no_delay(true), e2);
        const Endpoint& to = self->sentTo ? *self->sentTo : self->group.options->servers[self->home];
        self->ws->async_handshake(to.host, "/", [self](beast::error_code ec) {
            if (ec) return self->Dropped();
            beast::get_lowest_layer(*self->ws).expires_never();
            self->open = true;
            self->OnOpen();
            self->Read();
        });
    });
}

void Bot::OnOpen() {
    const long now = ++group.totals->connected;
    long most = group.totals->mostConnected.load();
    while (now > most && !group.totals->mostConnected.compare_exchange_weak(most, now)) {
    }
    if (!room.empty() && seat >= 0) {
        awaitingResume = true;
        Send(nlohmann::json{{"type", "reconnect"}, {"room", room}, {"seat", seat}, {"secret", secret}, {"version", version}}
                 .dump());
        return;
    }
    if (index == 0 && room.empty()) Send(nlohmann::json{{"type", "create"}, {"seats", group.options->seats}, {"bot", "normal"}, {"timer", 0}}.dump());
    if (!pendingJoin.empty() && out.empty()) Send(pendingJoin);
    WriteNext();  // a join queued before the connection was open
}

void Bot::Read() {
    ws->async_read(buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
        if (ec) return self->Dropped();
        const std::string text = beast::buffers_to_string(self->buffer.data());
        self->buffer.consume(self->buffer.size());
        self->OnMessage(text);
        self->Read();
    });
}

void Bot::Dropped() {
    const bool wasOpen = open;
    if (open) --group.totals->connected;
    open = false;
    writing = false;
    out.clear();
    if (group.stopping) return;
    if (redirectTo) {
        // Sent to the room's owner: there at once.
        sentTo = std::move(redirectTo);
        redirectTo.reset();
        Connect();
        return;
    }
    // Back to this bot's own server after a drop at an owner (which may be gone; its own server
    // then takes the room over), and on to the next server when one cannot be reached.
    const std::size_t n = group.options->servers.size();
    if (sentTo) sentTo.reset();
    else if (!wasOpen) home = (home + 1) % n;
    if (!droppedOnce) {
        droppedOnce = true;
        ++group.totals->drops;
        double first = -1;
        group.totals->firstDrop.compare_exchange_strong(first, Seconds(group.t0));
        std::lock_guard lock(group.mutex);
        if (group.droppedAt < 0) group.droppedAt = Seconds(group.t0);
    }
    // Back again soon, as the game's client does (with a shorter back-off: a load test waits less).
    timer.expires_after(std::chrono::milliseconds(100 + static_cast<int>(rng() % 200)));
    timer.async_wait([self = shared_from_this()](beast::error_code ec) {
        if (!ec && !self->group.stopping) self->Connect();
    });
}

void Bot::MaybePlay(const nlohmann::json& st) {
    if (st.value("phase", "") != "playing" || !st.contains("rules")) return;
    if (st["rules"].value("turn", -1) != seat || !keyFixed) return;
    if (st.value("awaiting", "") == "roll") Think([this] { Intend("roll"); });
    else if (st.contains("movable") && !st["movable"].empty()) {
        const int p = st["movable"][0].get<int>();
        Think([this, p] { Intend("choose", p); });
    }
}

void Bot::OnMessage(const std::string& text) {
    std::string why;
    auto m = online::ReadServerMessage(text, why);
    if (!m) return;
    const auto& b = m->body;
    const std::string& t = m->type;
    try {
        if (t == "redirect") {
            auto to = b.contains("url") && b["url"].is_string() ? ParseEndpoint(b["url"].get<std::string>()) : std::nullopt;
            ++group.totals->redirects;
            if (to) redirectTo = std::move(to);
            beast::error_code ec;
            beast::get_lowest_layer(*ws).socket().close(ec);  // the read ends, and Dropped goes there
            return;
        }
        if (t == "created" || t == "joined") {
            if (t == "joined") pendingJoin.clear();
            room = b["room"];
            secret = b["secret"];
            seat = b["seat"];
            version = b["version"];
            DrawDice();
            if (t == "created") {
                std::lock_guard lock(group.mutex);
                group.seatedSeen = 1;
                for (std::size_t i = 1; i < group.bots.size(); ++i) {
                    Bot& other = *group.bots[i];
                    other.room.clear();
                    other.seat = -1;
                    other.version = 0;
                    other.pendingJoin = nlohmann::json{{"type", "join"}, {"room", room}}.dump();
                    other.Send(other.pendingJoin);
                }
            }
        } else if (t == "resumed") {
            awaitingResume = false;
            ++group.totals->resumed;
            Later(group.totals->lastResumed, Seconds(group.t0));
            if (b.contains("state")) {
                version = b["version"];
                DiceFromState(b["state"]);
                MaybePlay(b["state"]);
            } else {
                replaying = true;
                for (const auto& e : b["events"]) OnMessage(e.dump());
                replaying = false;
                version = std::max<std::int64_t>(version, b["version"].get<std::int64_t>());
                // The seat goes on from what the server says it must do now.
                if (b.value("turn", -1) == seat) {
                    toPlay = seat;
                    choice.clear();
                    if (b.value("awaiting", "") == "choose")
                        for (const auto& p : b["movable"]) choice.push_back(p.get<int>());
                    Resync();
                }
            }
        } else if (t == "room_log") {
            if (awaitingLog && b.contains("log")) CheckLog(b["log"]);
        } else if (t == "refused" || t == "error") {
            ++group.totals->refused;
            const std::string reason = b.value("reason", "");
            if (awaitingLog && !b.contains("seq")) CheckLog(nullptr);
            if (awaitingResume && (reason == "no_such_room" || reason == "bad_secret")) {
                ++group.totals->lost;
                awaitingResume = false;
            }
        } else if (t == "event") {
            const std::int64_t v = b["version"];
            if (v <= version) return;
            version = v;
            const std::string kind = b["kind"];
            if (droppedOnce && !group.backAfterDrop && (kind == "rolled" || kind == "moved")) {
                std::lock_guard lock(group.mutex);
                if (!group.backAfterDrop) {
                    group.backAfterDrop = true;
                    group.backAt = Seconds(group.t0);
                    Later(group.totals->lastRoomBack, group.backAt);
                }
            }
            if (measuring && (kind == "rolled" || kind == "moved") && b["seat"] == seat) {
                measuring = false;
                latency.push_back(std::chrono::duration<float, std::milli>(Clock::now() - sentAt).count());
            }
            if (kind == "seated" && index == 0) {
                std::lock_guard lock(group.mutex);
                if (++group.seatedSeen == group.options->seats) Intend("start");
            }
            const int next = b.value("next", -1);
            if (kind == "rolled" && b["seat"] == seat && b.value("by", "") == "seat" && b.contains("link"))
                fair::FromHex(b["link"].get<std::string>(), lastLink);
            if (kind == "dice_committed" && b.value("seat", -1) == seat) committed = true;
            // Also when the start came in a resume: the key may still wait for this seat.
            if (kind == "started" && committed) Reveal();
            if (kind == "dice_key") keyFixed = true;
            if (kind == "started") {
                toPlay = b["turn"];
                choice.clear();
            } else if (kind == "rolled") {
                choice.clear();
                if (b["movable"].size() >= 2) {
                    toPlay = b["seat"];
                    for (const auto& p : b["movable"]) choice.push_back(p.get<int>());
                } else if (next >= 0) {
                    toPlay = next;
                }
            } else if (kind == "moved") {
                choice.clear();
                toPlay = next;
            }
            // The first roll waits for the dice key (every seat's reveal).
            if (kind == "dice_key" && toPlay == seat && choice.empty()) Think([this] { Intend("roll"); });
            if (kind == "rolled" && b["seat"] == seat && b["movable"].size() >= 2) {
                const int p = b["movable"][0].get<int>();
                Think([this, p] { Intend("choose", p); });
            }
            if ((kind == "rolled" || kind == "moved") && next == seat) Think([this] { Intend("roll"); });
            if (kind == "game_over" && index == 0) ++group.totals->games;
            // With the seed out, the host checks the game from its log, then plays again.
            if (kind == "seed_revealed" && index == 0 && !replaying) {
                awaitingLog = true;
                Send(R"({"type":"room_log"})");
            }
        }
    } catch (const std::exception&) {
        ++group.totals->refused;
    }
}

void Bot::CheckLog(const nlohmann::json& log) {
    awaitingLog = false;
    Totals& t = *group.totals;
    std::string why;
    std::optional<fair::RoomLog> read = log.is_object() ? fair::ReadRoomLog(log.dump(), why) : std::nullopt;
    if (!read) {
        ++t.notChecked;
        std::lock_guard lock(t.mutex);
        if (t.firstFault.empty()) t.firstFault = log.is_object() ? "a log that cannot be read: " + why : "no log was sent";
    } else {
        const fair::CheckResult r = fair::CheckRoomLog(*read, server::ServerBoard(read->seats));
        if (r.ok) {
            ++t.checked;
            for (int f = 0; f < 6; ++f) t.drawn[f] += r.drawn[f];
        } else {
            ++t.notChecked;
            std::lock_guard lock(t.mutex);
            if (t.firstFault.empty()) t.firstFault = "room " + read->room + ": " + r.Summary();
        }
    }
    // The same friends play again in a new room.
    Think([this] {
        room.clear();
        seat = -1;
        Send(nlohmann::json{{"type", "create"}, {"seats", group.options->seats}, {"bot", "normal"}, {"timer", 0}}.dump());
    });
}

float Percentile(std::vector<float>& v, double p) {
    if (v.empty()) return 0;
    const std::size_t k = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

int RunOnlineLoad(const std::vector<std::string>& args) {
    LoadOptions o;
    std::string server = "ws://127.0.0.1:7420/";
    Flags flags(Flags::Unknown::Plain);
    flags.Text("--server", server);  // one, or several of one room directory, by commas
    flags.Integer("--rooms", o.rooms, 1, 100000);
    flags.Integer("--seats", o.seats, 2, 4);
    flags.Integer("--threads", o.threads, 1, 64);
    flags.Integer("--think-ms", o.thinkMs, 0, 10000);
    flags.Number("--seconds", o.seconds, 0.1, 86400);
    if (!flags.Parse(args)) {
        std::fprintf(stderr, "ludo tool online-load: %s\n", flags.Error().c_str());
        return 2;
    }
    for (std::size_t at = 0; at <= server.size();) {
        const std::size_t comma = std::min(server.find(',', at), server.size());
        auto e = ParseEndpoint(server.substr(at, comma - at));
        if (!e || o.servers.size() >= 64) {
            std::fprintf(stderr, "ludo tool online-load: --server takes ws://HOST:PORT/, or up to 64 of them by commas\n");
            return 2;
        }
        o.servers.push_back(*e);
        at = comma + 1;
    }
    asio::io_context ioc(o.threads);
    Totals totals;
    const auto t0 = Clock::now();
    std::vector<std::unique_ptr<Group>> groups;
    boost::system::error_code ec;
    const auto server_addr = asio::ip::make_address(o.servers[0].host, ec);
    const bool loopback = !ec && server_addr.is_loopback() && server_addr.is_v4();
    for (int r = 0; r < o.rooms; ++r) {
        auto g = std::make_unique<Group>(ioc);
        g->options = &o;
        g->totals = &totals;
        g->t0 = t0;
        // On loopback each room's clients come from an address of their own (127.0.0.0/8), as
        // friends do, so that the server's limits by address see one room per address.
        const unsigned n = static_cast<unsigned>(r) + 1;
        const asio::ip::address local =
            loopback ? asio::ip::address(asio::ip::address_v4((127u << 24) | ((1 + n / 65536 % 254) << 16) | (n % 65536)))
                     : asio::ip::address();
        for (int s = 0; s < o.seats; ++s) {
            g->bots.push_back(std::make_shared<Bot>(ioc, *g, s, local));
            // A room is made on one server and its guests ask the others, as friends given one
            // address of many do.
            g->bots.back()->home = static_cast<std::size_t>(r + s) % o.servers.size();
        }
        groups.push_back(std::move(g));
    }
    // Hosts connect first; each guest connects and joins once its host has the code.
    for (auto& g : groups)
        for (auto& b : g->bots) asio::post(g->strand, [b] { b->Connect(); });
    auto guard = asio::make_work_guard(ioc);
    std::vector<std::thread> threads;
    for (int i = 0; i < o.threads; ++i) threads.emplace_back([&] { ioc.run(); });
    std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
    const long held = totals.connected.load();
    for (auto& g : groups) g->stopping = true;
    ioc.stop();
    for (auto& t : threads) t.join();
    std::vector<float> all;
    for (auto& g : groups)
        for (auto& b : g->bots) all.insert(all.end(), b->latency.begin(), b->latency.end());
    const double elapsed = Seconds(t0);
    std::printf("connections held: %ld (most at once %ld of %d)\n", held, totals.mostConnected.load(), o.rooms * o.seats);
    std::printf("games finished: %ld (%.2f a second)\n", totals.games.load(), static_cast<double>(totals.games.load()) / elapsed);
    std::printf("intentions: %ld sent, %ld refused\n", totals.intentions.load(), totals.refused.load());
    const float p50 = Percentile(all, 0.5), p99 = Percentile(all, 0.99), p999 = Percentile(all, 0.999);
    std::printf("move latency: p50 %.2f ms, p99 %.2f ms, p99.9 %.2f ms (%zu moves)\n", p50, p99, p999, all.size());
    if (o.servers.size() > 1) std::printf("servers: %zu; clients sent on to a room's owner: %ld\n", o.servers.size(), totals.redirects.load());
    {
        long long n = 0;
        for (const auto& d : totals.drawn) n += d.load();
        double chi = 0;
        for (const auto& d : totals.drawn) {
            const double e = static_cast<double>(n) / 6, diff = static_cast<double>(d.load()) - e;
            chi += n > 0 ? diff * diff / e : 0;
        }
        std::printf("dice: %ld games checked out from their logs, %ld did not; %lld numbers drawn:", totals.checked.load(),
                    totals.notChecked.load(), n);
        for (const auto& d : totals.drawn) std::printf(" %lld", d.load());
        std::printf("; chi-square %.2f (5 degrees of freedom), p = %.3f\n", chi, n > 0 ? ChiSquareP5(chi) : 1.0);
        if (!totals.firstFault.empty()) std::printf("first that did not check out: %s\n", totals.firstFault.c_str());
    }
    if (totals.drops > 0) {
        std::vector<float> back;
        long stranded = 0;
        for (auto& g : groups) {
            if (g->droppedAt < 0) continue;
            if (g->backAt >= g->droppedAt) back.push_back(static_cast<float>(g->backAt - g->droppedAt));
            else ++stranded;
        }
        const float worst = back.empty() ? 0 : *std::max_element(back.begin(), back.end());
        std::printf("rooms cut off: %zu back playing, %ld not; from a room's first drop to its first move: median %.2f s, worst %.2f s\n",
                    back.size(), stranded, Percentile(back, 0.5), worst);
        std::printf("recovery: %ld clients dropped, %ld resumed; last client back %.2f s and last room playing %.2f s after the first drop; games lost: %ld\n",
                    totals.drops.load(), totals.resumed.load(), totals.lastResumed.load() - totals.firstDrop.load(),
                    totals.lastRoomBack.load() - totals.firstDrop.load(), totals.lost.load());
    }
    return 0;
}

ToolRegistration registration{{"online-load", "bot clients that play whole games on a game server, for measuring it",
                                "online-load --server ws://HOST:PORT/[,ws://HOST:PORT/...] --rooms N --seconds S [--seats 2|3|4] [--think-ms MS] [--threads N]",
                                RunOnlineLoad,
                                "Each room's bots create it, join it by code and play whole games through the protocol, one\n"
                                "intention every MS milliseconds on average (default 100), then play again in a new room.\n"
                                "Prints the connections held, games finished, intentions refused, the move latency (an\n"
                                "intention's send to its event's arrival) at p50/p99/p99.9, and, when the server went away\n"
                                "and came back, how long until every client and room was back and how many games were lost.\n"
                                "Several servers of one room directory (ludo serve --redis) by commas: each room is created on\n"
                                "one in turn and its guests ask the others, following the redirects to its owner; a client\n"
                                "cut off tries its own server again, then the next. The recovery line then also gives, over the\n"
                                "rooms cut off, the median and worst time from a room's first drop to its first move.\n"
                                "The bots play the dice as the game does (commit, reveal, a link with each roll); each finished\n"
                                "game is checked from its room log, and the numbers drawn in those that check out are tested\n"
                                "for fairness (chi-square over the six faces, with its p)."}};

}  // namespace

}  // namespace ludo::app
