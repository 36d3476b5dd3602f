// The game's WebSocket client to the game server, on a worker thread of its own.
#include "online/clients/game_server_client.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "engine/devices.hpp"
#include "engine/log.hpp"
#include "online/clients/tls_pipe.hpp"

namespace ludo::online {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
// The connection's socket: TCP, or for wss:// the plain end of the TLS pipe (a local socket).
using AnyStream = beast::basic_stream<asio::generic::stream_protocol>;

namespace {
struct WsUrl {
    std::string host, port = "80", path = "/";
    bool tls = false;
};
std::string RandomCreateKey() {
    std::random_device device;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string key;
    for (int i = 0; i < 8; ++i) {
        const unsigned word = device();
        for (int k = 0; k < 4; ++k) key += kHex[(word >> (k * 4)) & 15];
    }
    return key;
}
std::optional<WsUrl> ParseWsUrl(const std::string& text) {
    WsUrl u;
    std::string rest;
    if (text.rfind("ws://", 0) == 0) {
        rest = text.substr(5);
    } else if (text.rfind("wss://", 0) == 0) {
        rest = text.substr(6);
        u.tls = true;
        u.port = "443";
    } else {
        return std::nullopt;
    }
    const auto slash = rest.find('/');
    if (slash != std::string::npos) {
        u.path = rest.substr(slash);
        rest = rest.substr(0, slash);
    }
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string::npos) return std::nullopt;
        u.host = rest.substr(1, close - 1);
        if (close + 1 < rest.size() && rest[close + 1] == ':') u.port = rest.substr(close + 2);
    } else {
        const auto colon = rest.rfind(':');
        u.host = rest.substr(0, colon);
        if (colon != std::string::npos) u.port = rest.substr(colon + 1);
    }
    if (u.host.empty() || u.port.empty() || u.port.size() > 5 ||
        u.port.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return u;
}
}  // namespace

// Everything the worker thread touches; the main-thread object reaches it only by posting.
struct GameServerClient::Shared : std::enable_shared_from_this<GameServerClient::Shared> {
    Options options;
    std::optional<WsUrl> url;                  // where the next connection goes
    std::vector<WsUrl> homes;                  // the servers the client was given
    std::size_t homeAt = 0;
    std::optional<WsUrl> redirectTo;           // a redirect, followed once this connection ends
    bool sentAway = false;                     // connected to a room's owner by a redirect
    int redirects = 0;                         // in a row, without being seated
    asio::io_context ioc;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::thread thread;
    std::unique_ptr<websocket::stream<AnyStream>> ws;
    std::unique_ptr<tcp::socket> dialing;           // the TCP connection being made
    std::unique_ptr<clients::TlsPipe> tls;          // wss://: made on the first connection
    tcp::resolver resolver{ioc};
    asio::steady_timer retry{ioc}, dialDeadline{ioc};
    beast::flat_buffer buffer;
    std::deque<std::string> outgoing;
    bool writing = false, open = false, closed = false;
    double backoff = 0;
    std::mt19937 jitter{std::random_device{}()};
    // What a resume needs, kept on the worker thread.
    std::string room, secret;
    int seat = -1;
    bool spectating = false;
    std::int64_t version = 0;
    std::optional<ClientMessage> setup;                 // a set-up not answered yet
    std::map<std::int64_t, std::string> unanswered;     // intentions by seq
    // Main thread.
    GameServerClient* owner = nullptr;  // null once the client is destroyed

    void Post(std::function<void(GameServerClient&)> fn) {
        if (!options.mainThread) return;
        options.mainThread->Post([self = shared_from_this(), fn = std::move(fn)] {
            if (self->owner) fn(*self->owner);
        });
    }
    void SetLink(Link l) {
        Post([l](GameServerClient& c) { c.SetLink(l); });
    }

    void Connect() {
        if (closed || ws || dialing) return;
        if (!url) {
            closed = true;
            Post([u = options.url](GameServerClient& c) {
                c.onRefused.Raise(0, "bad_url", "\"" + u.substr(0, 80) + "\" is not a ws:// or wss:// address.");
                c.SetLink(Link::Closed);
            });
            return;
        }
        if (url->tls && !tls) {
            std::string why;
            tls = clients::TlsPipe::Client(options.caFile, why);
            if (!tls) {
                closed = true;
                Post([why](GameServerClient& c) {
                    c.onRefused.Raise(0, "no_tls", "wss:// cannot be used here: " + why);
                    c.SetLink(Link::Closed);
                });
                return;
            }
        }
        dialing = std::make_unique<tcp::socket>(ioc);
        resolver.async_resolve(url->host, url->port, [self = shared_from_this()](beast::error_code ec, tcp::resolver::results_type r) {
            if (ec || self->closed) return self->Dropped();
            self->dialDeadline.expires_after(std::chrono::milliseconds(
                static_cast<int>(self->options.connectTimeoutSeconds * 1000)));
            self->dialDeadline.async_wait([self](beast::error_code ec) {
                if (!ec && self->dialing) {
                    beast::error_code ignored;
                    self->dialing->close(ignored);
                }
            });
            asio::async_connect(*self->dialing, r, [self](beast::error_code ec, const tcp::endpoint&) {
                self->dialDeadline.cancel();
                if (ec || self->closed) return self->Dropped();
                self->Dialed();
            });
        });
    }
    // The TCP connection is made: WebSocket on it, or through the TLS pipe on its plain end.
    void Dialed() {
        beast::error_code ec;
        dialing->set_option(tcp::no_delay(true), ec);
        const auto protocol = dialing->local_endpoint(ec).protocol();
        int fd = dialing->release(ec);
        dialing.reset();
        asio::generic::stream_protocol kind(protocol.family(), protocol.protocol());
        if (url->tls && fd >= 0) {
            fd = tls->Wrap(fd, url->host);
            kind = asio::generic::stream_protocol(AF_UNIX, 0);
        }
        if (fd < 0) return Dropped();
        asio::generic::stream_protocol::socket socket(ioc);
        socket.assign(kind, fd, ec);
        if (ec) {
            ::close(fd);
            return Dropped();
        }
        ws = std::make_unique<websocket::stream<AnyStream>>(std::move(socket));
        // The handshake (and TLS's before it) must end in time too.
        beast::get_lowest_layer(*ws).expires_after(std::chrono::milliseconds(
            static_cast<int>(options.connectTimeoutSeconds * 1000)));
        ws->async_handshake(url->host, url->path, [self = shared_from_this()](beast::error_code ec) {
            if (ec || self->closed) return self->Dropped();
            beast::get_lowest_layer(*self->ws).expires_never();
            self->ws->set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
            self->ws->read_message_max(1 << 20);
            self->Opened();
        });
    }
    void Opened() {
        open = true;
        backoff = 0;
        // Resume the seat (or the watching) before anything else; then the set-up or the intentions
        // not yet answered, with their sequence numbers.
        if (!room.empty() && (seat >= 0 || spectating)) {
            ClientMessage m;
            m.type = spectating ? ClientType::Spectate : ClientType::Reconnect;
            m.room = room;
            m.seat = seat;
            m.secret = secret;
            m.version = version;
            Write(WriteClientMessage(m));
        } else {
            SetLink(Link::Connected);
            if (setup) Write(WriteClientMessage(*setup));
        }
        Read();
    }
    void ResendUnanswered() {
        for (const auto& [seq, text] : unanswered) Write(text);
    }
    void Read() {
        ws->async_read(buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec || self->closed) return self->Dropped();
            const std::string text = beast::buffers_to_string(self->buffer.data());
            self->buffer.consume(self->buffer.size());
            self->Received(text);
            if (self->ws) self->Read();
        });
    }
    void Received(const std::string& text) {
        try {
            ReceivedJson(text);
        } catch (const std::exception& e) {
            engine::Log(std::string("Game server: a message of the wrong shape (") + e.what() + ")");
        }
    }
    void ReceivedJson(const std::string& text) {
        std::string why;
        auto m = ReadServerMessage(text, why);
        if (!m) {
            engine::Log("Game server: a message that cannot be read (" + why + ")");
            return;
        }
        const auto& b = m->body;
        const std::string& t = m->type;
        auto intOf = [&](const char* key, std::int64_t fallback) {
            auto it = b.find(key);
            return it != b.end() && it->is_number_integer() ? it->get<std::int64_t>() : fallback;
        };
        if (t == "redirect") {
            auto to = b.contains("url") && b["url"].is_string() ? ParseWsUrl(b["url"].get<std::string>()) : std::nullopt;
            // A redirect this connection cannot follow ends it like a drop: the client tries again later.
            if (!to || ++redirects > 5) {
                engine::Log(to ? "Game server: sent on too many times in a row" : "Game server: sent on to an address that is not ws://");
                redirects = 0;
            } else {
                redirectTo = std::move(to);
            }
            beast::error_code ec;
            beast::get_lowest_layer(*ws).socket().close(ec);  // the read ends, and Dropped goes there
            return;
        }
        if (t == "created" || t == "joined" || t == "spectating" || t == "resumed") redirects = 0;
        if (t == "created" || t == "joined" || t == "spectating") {
            setup.reset();
            if (b.contains("room") && b["room"].is_string()) room = b["room"].get<std::string>();
            if (b.contains("secret") && b["secret"].is_string()) secret = b["secret"].get<std::string>();
            seat = static_cast<int>(intOf("seat", -1));
            spectating = t == "spectating";
            version = intOf("version", version);
            if (spectating && b.contains("events")) {
                // A spectator's resume: as "resumed".
                m->type = "resumed";
            } else if (spectating && !b.contains("state")) {
                return;
            }
        } else if (t == "resumed") {
            SetLink(Link::Connected);
            ResendUnanswered();
        } else if (t == "event") {
            const std::int64_t v = intOf("version", 0);
            if (v <= version) return;  // seen already
            version = v;
        } else if (t == "ack" || t == "refused") {
            unanswered.erase(intOf("seq", 0));
            if (t == "refused" && intOf("seq", 0) == 0 && seat < 0 && !spectating) setup.reset();
            if (t == "refused" && (b.value("reason", "") == "bad_secret" || b.value("reason", "") == "no_such_room") &&
                !room.empty() && setup == std::nullopt && (seat >= 0 || spectating)) {
                // The seat is gone for good (the room closed): stop coming back.
                room.clear();
                seat = -1;
                spectating = false;
            }
        } else if (t == "error") {
            if (b.value("reason", "") == "replaced") {
                Close();
                SetLink(Link::Closed);
            }
        }
        if (t == "resumed") {
            std::int64_t last = version;
            if (b.contains("events") && b["events"].is_array())
                for (const auto& e : b["events"])
                    if (e.is_object() && e.contains("version") && e["version"].is_number_integer())
                        last = std::max(last, e["version"].get<std::int64_t>());
            version = std::max(last, intOf("version", version));
        }
        Post([msg = std::move(*m)](GameServerClient& c) { c.Deliver(msg); });
    }
    void Write(std::string text) {
        if (!open) return;
        outgoing.push_back(std::move(text));
        if (!writing) WriteNext();
    }
    void WriteNext() {
        if (outgoing.empty() || !ws) return;
        writing = true;
        ws->text(true);
        ws->async_write(asio::buffer(outgoing.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->writing = false;
            if (ec) return;  // the read side notices the drop
            if (!self->outgoing.empty()) self->outgoing.pop_front();
            self->WriteNext();
        });
    }
    void Dropped() {
        const bool wasOpen = open;
        open = false;
        writing = false;
        outgoing.clear();
        if (dialing) {
            beast::error_code ec;
            dialing->close(ec);
            asio::post(ioc, [dead = std::shared_ptr<tcp::socket>(std::move(dialing))] {});
        }
        if (ws) {
            beast::error_code ec;
            beast::get_lowest_layer(*ws).socket().close(ec);
            // The stream goes once its handlers have run.
            asio::post(ioc, [dead = std::shared_ptr<websocket::stream<AnyStream>>(std::move(ws))] {});
        }
        if (closed) return;
        if (redirectTo) {
            url = std::move(redirectTo);
            redirectTo.reset();
            sentAway = true;
            Connect();
            return;
        }
        // After a drop the server the client was given is asked again (a room's owner it was sent
        // to may be gone, and that server then takes the room over); one that cannot be reached
        // gives way to the next.
        if (sentAway) {
            // The owner it was sent to cannot be reached: not a loop of redirects but a room whose
            // owner died, which its lease running out hands to another server.
            if (!wasOpen) redirects = 0;
            sentAway = false;
            if (!homes.empty()) url = homes[homeAt];
        } else if (!wasOpen && homes.size() > 1) {
            homeAt = (homeAt + 1) % homes.size();
            url = homes[homeAt];
        }
        if (wasOpen || backoff == 0) SetLink(Link::Reconnecting);
        backoff = backoff == 0 ? options.firstBackoffSeconds : std::min(options.maxBackoffSeconds, backoff * 2);
        std::uniform_real_distribution<double> spread(0.8, 1.2);
        const double wait = std::min(options.maxBackoffSeconds, backoff * spread(jitter));
        retry.expires_after(std::chrono::milliseconds(static_cast<int>(wait * 1000)));
        retry.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (!ec) self->Connect();
        });
    }
    void Close() {
        closed = true;
        retry.cancel();
        resolver.cancel();
        dialDeadline.cancel();
        if (dialing) {
            beast::error_code ec;
            dialing->close(ec);
        }
        if (ws) {
            beast::error_code ec;
            beast::get_lowest_layer(*ws).socket().close(ec);
        }
    }
};

GameServerClient::GameServerClient(Options options) : shared_(std::make_shared<Shared>()) {
    shared_->options = std::move(options);
    shared_->url = ParseWsUrl(shared_->options.url);
    if (shared_->url) {
        shared_->homes.push_back(*shared_->url);
        for (const auto& other : shared_->options.otherServers)
            if (auto u = ParseWsUrl(other)) shared_->homes.push_back(*u);
    }
    shared_->owner = this;
    shared_->work.emplace(shared_->ioc.get_executor());
    shared_->thread = std::thread([s = shared_] { s->ioc.run(); });
}

GameServerClient::~GameServerClient() {
    shared_->owner = nullptr;
    // The connection closes (the server sees the seat go away) and every pending step ends; then
    // the worker thread has nothing left to run.
    asio::post(shared_->ioc, [s = shared_] {
        s->Close();
        s->work.reset();
    });
    if (shared_->thread.joinable()) shared_->thread.join();
    shared_->ws.reset();
    shared_->dialing.reset();
    shared_->tls.reset();
}

void GameServerClient::SetLink(Link link) {
    if (link == link_) return;
    link_ = link;
    onLink.Raise(link);
}

void GameServerClient::SendSetup(ClientMessage m) {
    asio::post(shared_->ioc, [s = shared_, m = std::move(m)] {
        if (s->closed) return;
        s->setup = m;
        if (s->open) s->Write(WriteClientMessage(m));
        else s->Connect();
    });
}

void GameServerClient::Create(const RoomSettings& settings, const std::string& name) {
    ClientMessage m;
    m.type = ClientType::Create;
    m.settings = settings;
    m.name = CleanName(name);
    // Sent again after a drop with the same key, the create is answered with the room it opened.
    m.key = RandomCreateKey();
    SendSetup(std::move(m));
}

void GameServerClient::Join(const std::string& room, const std::string& name) {
    ClientMessage m;
    m.type = ClientType::Join;
    m.room = room;
    m.name = CleanName(name);
    SendSetup(std::move(m));
}

void GameServerClient::Spectate(const std::string& room) {
    ClientMessage m;
    m.type = ClientType::Spectate;
    m.room = room;
    SendSetup(std::move(m));
}

void GameServerClient::Resume(const std::string& room, int seat, const std::string& secret, std::int64_t version) {
    room_ = room;
    seat_ = seat;
    secret_ = secret;
    version_ = version;
    asio::post(shared_->ioc, [s = shared_, room, seat, secret, version] {
        s->room = room;
        s->seat = seat;
        s->secret = secret;
        s->version = version;
        s->spectating = false;
        s->Connect();
    });
}

std::int64_t GameServerClient::SendIntention(ClientMessage m) {
    m.seq = nextSeq_++;
    const std::int64_t seq = m.seq;
    asio::post(shared_->ioc, [s = shared_, text = WriteClientMessage(m), seq] {
        if (s->closed) return;
        s->unanswered[seq] = text;
        s->Write(text);
    });
    return seq;
}

std::int64_t GameServerClient::Start() {
    ClientMessage m;
    m.type = ClientType::Start;
    return SendIntention(m);
}
std::int64_t GameServerClient::Roll() {
    ClientMessage m;
    m.type = ClientType::Roll;
    return SendIntention(m);
}
std::int64_t GameServerClient::Choose(int piece) {
    ClientMessage m;
    m.type = ClientType::Choose;
    m.piece = piece;
    return SendIntention(m);
}
std::int64_t GameServerClient::Emote(const std::string& emote) {
    ClientMessage m;
    m.type = ClientType::Emote;
    m.emote = emote;
    return SendIntention(m);
}
std::int64_t GameServerClient::Leave() {
    ClientMessage m;
    m.type = ClientType::Leave;
    return SendIntention(m);
}

void GameServerClient::Close() {
    asio::post(shared_->ioc, [s = shared_] { s->Close(); });
    SetLink(Link::Closed);
}

void GameServerClient::Deliver(const ServerMessage& m) {
    try {
        DeliverJson(m);
    } catch (const std::exception& e) {
        engine::Log(std::string("Game server: a message of the wrong shape (") + e.what() + ")");
    }
}

void GameServerClient::DeliverJson(const ServerMessage& m) {
    const auto& b = m.body;
    auto intOf = [&](const char* key, std::int64_t fallback) {
        auto it = b.find(key);
        return it != b.end() && it->is_number_integer() ? it->get<std::int64_t>() : fallback;
    };
    auto raiseEvent = [this](const nlohmann::json& j) {
        std::string why;
        auto e = EventFromJson(j, why);
        if (!e) {
            engine::Log("Game server: an event that cannot be read (" + why + ")");
            return;
        }
        if (e->version <= version_) return;
        version_ = e->version;
        onEvent.Raise(*e);
    };
    const std::string& t = m.type;
    if (t == "created" || t == "joined" || t == "spectating") {
        room_ = b.value("room", room_);
        secret_ = b.value("secret", std::string());
        seat_ = static_cast<int>(intOf("seat", -1));
        version_ = intOf("version", version_);
        static const nlohmann::json kEmpty = nlohmann::json::object();
        onSeated.Raise(b.contains("state") ? b["state"] : kEmpty);
    } else if (t == "resumed") {
        seat_ = static_cast<int>(intOf("seat", seat_));
        if (b.contains("state")) {
            version_ = intOf("version", version_);
            onState.Raise(b["state"]);
        } else if (b.contains("events") && b["events"].is_array()) {
            resuming_ = true;
            for (const auto& e : b["events"]) raiseEvent(e);
            resuming_ = false;
        }
        onResumed.Raise(b);
    } else if (t == "event") {
        raiseEvent(b);
    } else if (t == "ack") {
        onAck.Raise(intOf("seq", 0));
    } else if (t == "refused" || t == "error") {
        onRefused.Raise(intOf("seq", 0), b.value("reason", std::string("unknown")), b.value("message", std::string()));
        if (t == "refused" && intOf("seq", 0) == 0 && (b.value("reason", "") == "bad_secret")) {
            room_.clear();
            seat_ = -1;
        }
    }
}

}  // namespace ludo::online
