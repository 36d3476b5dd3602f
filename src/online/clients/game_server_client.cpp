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
#include "fair/scheme.hpp"
#include "online/clients/tls_pipe.hpp"

namespace ludo::online {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
// The connection's socket: TCP, or for wss:// the plain end of the TLS pipe (a local socket).
using AnyStream = beast::basic_stream<asio::generic::stream_protocol>;

namespace {
// Keeps a WebSocket connection to a game server and carries a player's game over it. Calls on
// GameServerClient post work to Shared, which lives on a worker thread running ioc; answers return
// through Shared::Post and are raised as events. Connect, Dialed, Opened and Read follow in that
// order, and Dropped cleans up and leads back to Connect unless the client is closed. Set-up
// messages and intentions are kept until answered, so they can be sent again. Shared also makes
// this seat's dice, while the client side compares what the server shows with what it saw before.
struct WsUrl {
    std::string host, port = "80", path = "/";
    bool tls = false;
};
// Makes the 32 lower-case digits ReadClientMessage asks for: eight random words, four digits from
// each, lowest digit first, so a word ending in hex 1234 gives 4321.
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
// Splits the text into scheme, path, host and port. After the scheme, host:9000/play gives host,
// 9000 and /play; without a port or path the defaults 80 (443 for wss) and / stay. Another scheme
// gives nullopt.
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
    // The path is cut off first, so a colon inside it is not taken for the start of a port.
    const auto slash = rest.find('/');
    if (slash != std::string::npos) {
        u.path = rest.substr(slash);
        rest = rest.substr(0, slash);
    }
    // A bracketed host is an IPv6 literal, which has colons of its own; the port is looked for
    // after the closing bracket, and the brackets are not kept.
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
    // Keeps ioc.run from returning while nothing is pending; the destructor's posted step releases
    // it so the thread can end.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::thread thread;
    std::unique_ptr<websocket::stream<AnyStream>> ws;
    std::unique_ptr<tcp::socket> dialing;           // the TCP connection being made
    std::unique_ptr<clients::TlsPipe> tls;          // wss://: made on the first connection
    tcp::resolver resolver{ioc};
    asio::steady_timer retry{ioc}, dialDeadline{ioc};
    beast::flat_buffer buffer;
    std::deque<std::string> outgoing;
    // writing is true while an async_write is under way, open from the end of the handshake until
    // the drop, and closed is final: nothing in Shared sets it back.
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
    // The seat's dice: drawn here when the seat is taken, kept in memory only.
    std::optional<fair::SeatDice> dice;
    bool started = false, keyFixed = false, revealSent = false;
    // The room took this seat's commitment: its rolls carry links (a seat whose commitment came too
    // late, after the start, rolls without, as one that never committed).
    bool committed = false;
    fair::Bytes32 lastLink{};             // the last link the server took from this seat
    std::deque<std::int64_t> heldRolls;   // rolls asked for before the dice key was fixed
    std::deque<std::pair<std::uint64_t, std::shared_ptr<asio::steady_timer>>> logWaits;  // room_log asked
    // Main thread.
    GameServerClient* owner = nullptr;  // null once the client is destroyed

    // Carries a function to the main thread and runs it there if the client still exists. The
    // captured shared pointer keeps owner readable after the client is gone. Without a mainThread
    // in the options the function is dropped.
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
        // A call while a connection exists or is being made does nothing, so SendSetup and Resume
        // can call this without checking.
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
        // Set before the name is resolved, because a non-null dialing is what makes a second
        // Connect return. The handlers capture self, which keeps this object alive until they have
        // run.
        dialing = std::make_unique<tcp::socket>(ioc);
        resolver.async_resolve(url->host, url->port, [self = shared_from_this()](beast::error_code ec, tcp::resolver::results_type r) {
            if (ec || self->closed) return self->Dropped();
            self->dialDeadline.expires_after(std::chrono::milliseconds(
                static_cast<int>(self->options.connectTimeoutSeconds * 1000)));
            // The deadline only closes the socket; the connect then ends with an error and its
            // handler calls Dropped, so the drop is handled once. A cancelled timer arrives with
            // ec set and does nothing. The time spent resolving the name is not counted.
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
        // The protocol must be read before release, which takes the descriptor away from the
        // socket. After release this function holds fd and must pass it on or close it.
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
            // The deadline set for the handshake is lifted, or it would cut off the open
            // connection later; the WebSocket layer gets its own timeout settings on the next
            // line.
            beast::get_lowest_layer(*self->ws).expires_never();
            self->ws->set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
            // The same 1048576 bytes that ReadServerMessage accepts. A longer message ends the
            // read with an error, and with it the connection.
            self->ws->read_message_max(1 << 20);
            self->Opened();
        });
    }
    void Opened() {
        // open must be set before the writes below, because Write discards text while it is false.
        open = true;
        backoff = 0;
        // Resume the seat (or the watching) before anything else; then the set-up or the intentions
        // not yet answered, with their sequence numbers.
        if (!room.empty() && (seat >= 0 || spectating)) {
            // For a seat, the link is not reported as connected yet; that waits for the resumed
            // answer, which also sends the unanswered intentions again.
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
        // The map hands the texts out in rising seq order. They are the stored texts, so a
        // repeated roll carries the same link as the first time.
        for (const auto& [seq, text] : unanswered) Write(text);
    }
    void Read() {
        ws->async_read(buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec || self->closed) return self->Dropped();
            const std::string text = beast::buffers_to_string(self->buffer.data());
            self->buffer.consume(self->buffer.size());
            self->Received(text);
            // After a redirect or Close the socket is closed but ws is still set, so this next
            // read fails and its handler calls Dropped.
            if (self->ws) self->Read();
        });
    }
    // An exception leaving a handler would come out of ioc.run and end the program from the worker
    // thread, so a message with members of unexpected kinds is logged and skipped.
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
                // An address that cannot be read does not count, as the test stops before the
                // increment. Otherwise five redirects in a row are followed and the sixth is given
                // up, with the count cleared for the next try.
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
            // Must come after room and seat are stored, since the commitment is made from both,
            // and before DiceFromState, which may replace the lastLink that DrawDice sets.
            if (!spectating && seat >= 0) DrawDice();
            if (b.contains("state")) DiceFromState(b["state"], false);
            if (b.contains("events") && b["events"].is_array())
                for (const auto& e : b["events"]) DiceEvent(e);
            // t refers to m->type, so the renaming also takes the message through the version step
            // for resumed below. A spectating answer with neither events nor a state is not passed
            // on to the main thread.
            if (spectating && b.contains("events")) {
                // A spectator's resume: as "resumed".
                m->type = "resumed";
            } else if (spectating && !b.contains("state")) {
                return;
            }
        } else if (t == "resumed") {
            SetLink(Link::Connected);
            ResendUnanswered();
            if (b.contains("state")) DiceFromState(b["state"], true);
            if (b.contains("events") && b["events"].is_array())
                for (const auto& e : b["events"]) DiceEvent(e);
        } else if (t == "event") {
            const std::int64_t v = intOf("version", 0);
            if (v <= version) return;  // seen already
            version = v;
            DiceEvent(b);
        } else if (t == "room_log") {
            if (logWaits.empty() || !b.contains("log") || !b["log"].is_object()) return;
            // The answer names no request, so it goes to the oldest wait. Cancelling the timer
            // makes its handler arrive with an error and leave without reporting.
            const std::uint64_t id = logWaits.front().first;
            logWaits.front().second->cancel();
            logWaits.pop_front();
            Post([id, text = b["log"].dump()](GameServerClient& c) { c.LogAnswered(id, text, ""); });
            return;
        } else if (t == "ack" || t == "refused") {
            unanswered.erase(intOf("seq", 0));
            // A refusal without a seq, while no seat is held, is taken as the answer to the
            // set-up. Forgetting it keeps the next connection from sending the refused message
            // again.
            if (t == "refused" && intOf("seq", 0) == 0 && seat < 0 && !spectating) setup.reset();
            const std::string reason = b.value("reason", "");
            // A log request has no seq either, so a refusal is tied to it by its reason: these
            // four end the oldest wait with the server's sentence.
            if (t == "refused" && intOf("seq", 0) == 0 && !logWaits.empty() &&
                (reason == "rate_limited" || reason == "not_seated" || reason == "unavailable" || reason == "no_such_room")) {
                const std::uint64_t id = logWaits.front().first;
                logWaits.front().second->cancel();
                logWaits.pop_front();
                Post([id, m = b.value("message", std::string("The server would not send the room's log."))](GameServerClient& c) {
                    c.LogAnswered(id, std::nullopt, m);
                });
            }
            // Applies when a seat or a watched room is held, not to a set-up still unanswered.
            // With room empty, Opened no longer sends a resume.
            if (t == "refused" && (b.value("reason", "") == "bad_secret" || b.value("reason", "") == "no_such_room") &&
                !room.empty() && setup == std::nullopt && (seat >= 0 || spectating)) {
                // The seat is gone for good (the room closed): stop coming back.
                room.clear();
                seat = -1;
                spectating = false;
            }
        } else if (t == "error") {
            if (b.value("reason", "") == "replaced") {
                // Close comes first because it sets closed, without which the drop that follows
                // would start a reconnect.
                Close();
                SetLink(Link::Closed);
            }
        }
        if (t == "resumed") {
            // A resume may bring many events at once, so the version moves to the newest of them,
            // or to the answer's own version if that is higher. From version 10, with events 11 to
            // 14 and no version in the answer, it ends at 14.
            std::int64_t last = version;
            if (b.contains("events") && b["events"].is_array())
                for (const auto& e : b["events"])
                    if (e.is_object() && e.contains("version") && e["version"].is_number_integer())
                        last = std::max(last, e["version"].get<std::int64_t>());
            version = std::max(last, intOf("version", version));
        }
        // This must stay last: b and t refer into *m, which is moved from here.
        Post([msg = std::move(*m)](GameServerClient& c) { c.Deliver(msg); });
    }
    // ---- The dice ----
    void DrawDice() {
        if (dice) return;
        try {
            dice.emplace();
        } catch (const std::exception& e) {
            // Without the system's random source or libcrypto the seat plays unlinked, and says so.
            engine::Log(std::string("Game server: this seat's dice cannot be drawn (") + e.what() + ")");
            return;
        }
        // The chain's end stands as the last link until a roll is taken, so the first roll's link
        // is the one that follows it.
        lastLink = dice->ChainEnd();
        ClientMessage m;
        m.type = ClientType::DiceCommit;
        m.commitment = dice->Commitment(room, seat);
        m.chainEnd = dice->ChainEnd();
        Write(WriteClientMessage(m));
        // The main thread gets its own copy of the commitment and secret, so Witness and
        // Disagreement can compare the server's claims with them without touching dice.
        Post([commitment = fair::Hex(m.commitment), secret = fair::Hex(dice->Secret())](GameServerClient& c) {
            c.seen_.commitment = commitment;
            c.seen_.secret = secret;
        });
    }
    void MaybeReveal() {
        // The secret is held back until the game has started, and revealSent keeps it from going
        // out twice. A state that shows this seat as not revealed sets revealSent back to false.
        if (!dice || !started || keyFixed || revealSent) return;
        revealSent = true;
        ClientMessage m;
        m.type = ClientType::DiceReveal;
        m.diceSecret = dice->Secret();
        Write(WriteClientMessage(m));
    }
    void KeyFixed() {
        // keyFixed has to be true before the loop: SendRoll would otherwise put each roll back
        // into heldRolls and the loop would not end. Held rolls leave in the order they were asked
        // for.
        keyFixed = true;
        while (!heldRolls.empty()) {
            const std::int64_t seq = heldRolls.front();
            heldRolls.pop_front();
            SendRoll(seq);
        }
    }
    void DiceEvent(const nlohmann::json& e) {
        if (!e.is_object()) return;
        const std::string kind = e.value("kind", "");
        if (kind == "started") {
            started = true;
            MaybeReveal();
        } else if (kind == "dice_committed" && e.value("seat", -1) == seat) {
            // The server's event, not the sending of the commitment, is what lets later rolls
            // carry links.
            committed = true;
        } else if (kind == "dice_key") {
            KeyFixed();
        } else if (kind == "rolled" && e.value("seat", -1) == seat && e.value("by", "") == "seat" && e.contains("link") &&
                   e["link"].is_string()) {
            fair::Bytes32 link{};
            // Only a roll shown as made by this seat itself moves lastLink on; those made for it
            // by a bot or the timer do not reach this line.
            if (fair::FromHex(e["link"].get<std::string>(), link)) lastLink = link;
        }
    }
    void DiceFromState(const nlohmann::json& state, bool resumed) {
        if (!state.is_object()) return;
        const std::string phase = state.value("phase", "");
        // A state stands in for the events that led to it, so the flags DiceEvent would set are
        // derived here from the phase and the dice member.
        if (phase == "playing" || phase == "over") started = true;
        const auto d = state.find("dice");
        bool committedThere = false;
        if (d != state.end() && d->is_object()) {
            if (d->contains("key")) keyFixed = true;
            if (auto ss = d->find("seats"); ss != d->end() && ss->is_array())
                for (const auto& s : *ss) {
                    if (!s.is_object() || s.value("seat", -1) != seat) continue;
                    committedThere = true;
                    committed = true;
                    // A reveal lost with a dropped connection is sent again while the key waits for it.
                    revealSent = s.value("revealed", false);
                    fair::Bytes32 link{};
                    if (s.contains("lastLink") && s["lastLink"].is_string() && fair::FromHex(s["lastLink"].get<std::string>(), link))
                        lastLink = link;
                }
        }
        // A commitment lost with a dropped connection is made again while it still may be.
        if (resumed && dice && phase == "lobby" && !committedThere) {
            ClientMessage m;
            m.type = ClientType::DiceCommit;
            m.commitment = dice->Commitment(room, seat);
            m.chainEnd = dice->ChainEnd();
            Write(WriteClientMessage(m));
        }
        // Runs after the seats were read, because the held rolls released here depend on committed
        // and lastLink.
        if (keyFixed) KeyFixed();
        else MaybeReveal();
    }
    // A roll of the seat's own carries the next link after the last one the server took; before
    // the dice key is fixed it waits for it.
    void SendRoll(std::int64_t seq) {
        if (!keyFixed) {
            heldRolls.push_back(seq);
            return;
        }
        ClientMessage m;
        m.type = ClientType::Roll;
        m.seq = seq;
        // A link goes along only if the dice exist, the server took the commitment, and the chain
        // can continue after lastLink; otherwise the roll is sent without one.
        if (dice && committed && dice->ContinueAfter(lastLink))
            if (auto link = dice->NextLink()) {
                m.link = *link;
                m.hasLink = true;
            }
        std::string text = WriteClientMessage(m);
        // Stored before it is written, as Write discards text while the connection is down; the
        // stored copy is what ResendUnanswered uses.
        unanswered[seq] = text;
        Write(std::move(text));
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
        // A WebSocket stream allows one write at a time, so the next starts from this handler.
        // asio::buffer only points at the text, so the handler pops it after the write and not
        // before.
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
        // Queued texts belong to the old connection; the set-up and the intentions have copies in
        // setup and unanswered for the next one.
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
            // A redirect is followed at once, without the backoff. Moving from an optional leaves
            // it holding a value, so the reset is needed or the next drop would take this branch
            // again.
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
            // With three servers and homeAt 2 this gives (2 + 1) % 3 = 0, back to the first. A
            // connection that had been open stays with its server.
            homeAt = (homeAt + 1) % homes.size();
            url = homes[homeAt];
        }
        // Reported on a lost connection or the first failed attempt, not on each later retry.
        if (wasOpen || backoff == 0) SetLink(Link::Reconnecting);
        // Doubles up to the maximum: with a first wait of 1 and a maximum of 10 it goes 1, 2, 4,
        // 8, 10. The stored value is free of jitter, so the random part does not build up.
        backoff = backoff == 0 ? options.firstBackoffSeconds : std::min(options.maxBackoffSeconds, backoff * 2);
        std::uniform_real_distribution<double> spread(0.8, 1.2);
        // The spread of 0.8 to 1.2 keeps clients that lost the same server from returning at the
        // same moment. The limit is applied again since 10 times 1.2 would be 12.
        const double wait = std::min(options.maxBackoffSeconds, backoff * spread(jitter));
        retry.expires_after(std::chrono::milliseconds(static_cast<int>(wait * 1000)));
        retry.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (!ec) self->Connect();
        });
    }
    // Runs on the worker thread. Cancelling and closing make the pending handlers end with errors;
    // those of the connection reach Dropped, which releases the socket and, seeing closed, starts
    // nothing new.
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
    // A bad address is not reported here: url stays empty and the first Connect raises bad_url.
    // The other servers are then not used either.
    shared_->url = ParseWsUrl(shared_->options.url);
    if (shared_->url) {
        shared_->homes.push_back(*shared_->url);
        for (const auto& other : shared_->options.otherServers)
            if (auto u = ParseWsUrl(other)) shared_->homes.push_back(*u);
    }
    shared_->owner = this;
    // The guard must exist before the thread starts, or run could find nothing to do and return.
    shared_->work.emplace(shared_->ioc.get_executor());
    shared_->thread = std::thread([s = shared_] { s->ioc.run(); });
}

GameServerClient::~GameServerClient() {
    // Cleared first, so functions still waiting on the main thread find no owner and do nothing.
    shared_->owner = nullptr;
    // The connection closes (the server sees the seat go away) and every pending step ends; then
    // the worker thread has nothing left to run.
    asio::post(shared_->ioc, [s = shared_] {
        s->Close();
        s->work.reset();
    });
    // Waits until the worker has left run; after that the members it used can be reset from this
    // thread.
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
        // Stored before the branch: if the connection is not open yet, Opened sends it from setup.
        // A second set-up replaces the first.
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
    // Each thread keeps its own copy of the seat's details, so they are set here for the main side
    // and in the posted step for the worker.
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
    // The number is taken before anything is posted, so the caller has it at once and can match it
    // with onAck or onRefused.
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
    // The link is chosen on the worker, which follows the links the server took.
    const std::int64_t seq = nextSeq_++;
    asio::post(shared_->ioc, [s = shared_, seq] {
        if (!s->closed) s->SendRoll(seq);
    });
    return seq;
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

void GameServerClient::RequestRoomLog(LogDone done, double timeoutSeconds) {
    const std::uint64_t id = nextLogWait_++;
    // The callback stays in logWaits_ and only the id crosses to the worker; the answer comes back
    // through Post, so done is not called on the worker thread.
    logWaits_[id] = std::move(done);
    asio::post(shared_->ioc, [s = shared_, id, timeoutSeconds] {
        if (s->closed || !s->open) {
            s->Post([id](GameServerClient& c) { c.LogAnswered(id, std::nullopt, "Not connected to the game server."); });
            return;
        }
        auto timer = std::make_shared<asio::steady_timer>(s->ioc);
        timer->expires_after(std::chrono::milliseconds(static_cast<int>(timeoutSeconds * 1000)));
        timer->async_wait([s, id](beast::error_code ec) {
            if (ec) return;
            std::erase_if(s->logWaits, [id](const auto& w) { return w.first == id; });
            s->Post([id](GameServerClient& c) { c.LogAnswered(id, std::nullopt, "The game server did not send the room's log."); });
        });
        s->logWaits.emplace_back(id, std::move(timer));
        ClientMessage m;
        m.type = ClientType::RoomLog;
        s->Write(WriteClientMessage(m));
    });
}

void GameServerClient::LogAnswered(std::uint64_t id, std::optional<std::string> log, const std::string& why) {
    auto it = logWaits_.find(id);
    if (it == logWaits_.end()) return;
    // Moved out and erased before the call, so the callback may ask for another log without
    // disturbing this entry, and a second answer for the same id finds nothing.
    LogDone done = std::move(it->second);
    logWaits_.erase(it);
    if (done) done(std::move(log), why);
}

void GameServerClient::DiceFault(const std::string& why) {
    // Only a first fault is logged and raised; while diceFault_ holds a text, later ones are
    // dropped.
    if (!diceFault_.empty()) return;
    diceFault_ = why;
    engine::Log("Game server: the dice do not check out: " + why);
    onDiceFault.Raise(why);
}

void GameServerClient::WitnessState(const nlohmann::json& state) {
    if (!state.is_object() || !state.contains("dice") || !state["dice"].is_object()) return;
    const auto& d = state["dice"];
    fair::Bytes32 c{};
    if (!d.contains("commitment") || !d["commitment"].is_string() || !fair::FromHex(d["commitment"].get<std::string>(), c))
        return;
    const std::string commitment = fair::Hex(c);
    // The first commitment shown is the one held to: a different one later is a fault and does not
    // replace it.
    if (!seen_.seedCommitment.empty() && seen_.seedCommitment != commitment)
        return DiceFault("the server showed a second seed commitment for this room");
    seen_.seedCommitment = commitment;
}

void GameServerClient::Witness(const RoomEvent& e) {
    // Without a seat, seat_ is -1, which is also the default of e.seat; the first test keeps such
    // events from being taken for this client's own.
    const bool mine = seat_ >= 0 && e.seat == seat_;
    if (e.kind == "seed_committed") {
        if (!seen_.seedCommitment.empty() && seen_.seedCommitment != e.commitment)
            return DiceFault("the server showed a second seed commitment for this room");
        seen_.seedCommitment = e.commitment;
    } else if (e.kind == "dice_committed" && mine && !seen_.commitment.empty() && e.commitment != seen_.commitment) {
        DiceFault("the server shows a commitment for this seat that this game did not make");
    } else if (e.kind == "dice_revealed" && mine && !seen_.secret.empty() && e.diceSecret != seen_.secret) {
        DiceFault("the server shows a secret for this seat that is not the one this game drew");
    } else if (e.kind == "rolled" && e.n >= 0) {
        // Kept by roll number for Disagreement. An event without a number has n at -1 and is not
        // recorded.
        seen_.rolls[e.n] = {e.seat, e.face, e.by, e.link};
    } else if (e.kind == "seed_revealed") {
        fair::Bytes32 seed{};
        if (!fair::FromHex(e.seed, seed)) return DiceFault("the server's revealed seed is not 32 bytes");
        // The commitment is computed again from the revealed seed and compared with the one seen
        // earlier; if none was seen, there is nothing to compare and no fault is raised.
        if (!seen_.seedCommitment.empty() && fair::Hex(fair::SeedCommitment(seed)) != seen_.seedCommitment)
            DiceFault("the seed the server revealed does not match the commitment it made when the room opened");
    }
}

// Compares a room's log with what this client witnessed and returns the first difference as a
// sentence, or an empty text. Rolls in the log that this client was not shown are not counted as
// differences.
std::string GameServerClient::Disagreement(const fair::RoomLog& log) const {
    if (!room_.empty() && log.room != room_) return "the log is of room " + log.room + ", not of this game's room " + room_;
    std::string commitment, secret;
    std::map<std::int64_t, const fair::LogEvent*> rolls;
    for (const fair::LogEvent& e : log.events) {
        if (e.kind == fair::EventKind::SeedCommit && !seen_.seedCommitment.empty() && fair::Hex(e.commitment) != seen_.seedCommitment)
            return "the log's seed commitment is not the one the server showed this game";
        if (e.seat == seat_ && seat_ >= 0) {
            if (e.kind == fair::EventKind::Commit) commitment = fair::Hex(e.commitment);
            // A vacated seat drops its commitment, so the one compared at the end is the last made
            // since then.
            if (e.kind == fair::EventKind::Vacate) commitment.clear();
            if (e.kind == fair::EventKind::Reveal) secret = fair::Hex(e.secret);
        }
        if (e.kind == fair::EventKind::Roll) rolls[e.n] = &e;
    }
    if (!seen_.commitment.empty() && commitment != seen_.commitment)
        return "the log does not hold the dice commitment this game made for seat " + std::to_string(seat_);
    if (!secret.empty() && secret != seen_.secret)
        return "the log shows a secret for seat " + std::to_string(seat_) + " that is not the one this game drew";
    for (const auto& [n, r] : seen_.rolls) {
        auto it = rolls.find(n);
        if (it == rolls.end()) return "roll " + std::to_string(n) + ", which this game was shown, is not in the log";
        const fair::LogEvent& e = *it->second;
        // A roll without a link is compared as an empty text, the form RoomEvent uses for an
        // absent link.
        if (e.seat != r.seat || e.face != r.face || fair::RollByName(e.by) != r.by ||
            (e.hasLink ? fair::Hex(e.link) : std::string()) != r.link)
            return "roll " + std::to_string(n) + " in the log (seat " + std::to_string(e.seat) + ", a " +
                   std::to_string(e.face) + ") is not the roll this game was shown (seat " + std::to_string(r.seat) +
                   ", a " + std::to_string(r.face) + ")";
    }
    return "";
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
        // Guards against events that arrive twice, for instance in a resume and again alone.
        // Events must come in rising version order, or the lower ones are skipped.
        if (e->version <= version_) return;
        version_ = e->version;
        // The dice are checked before listeners hear of the event, so a fault is raised ahead of
        // it.
        Witness(*e);
        onEvent.Raise(*e);
    };
    const std::string& t = m.type;
    if (t == "created" || t == "joined" || t == "spectating") {
        room_ = b.value("room", room_);
        // Unlike room_, the secret falls back to empty, so an answer without one does not leave
        // the secret of an earlier seat in place.
        secret_ = b.value("secret", std::string());
        seat_ = static_cast<int>(intOf("seat", -1));
        version_ = intOf("version", version_);
        if (b.contains("state")) WitnessState(b["state"]);
        static const nlohmann::json kEmpty = nlohmann::json::object();
        onSeated.Raise(b.contains("state") ? b["state"] : kEmpty);
    } else if (t == "resumed") {
        seat_ = static_cast<int>(intOf("seat", seat_));
        // A state takes the place of a replay: version_ is set from the answer, and events in the
        // same answer are not raised one by one.
        if (b.contains("state")) {
            version_ = intOf("version", version_);
            WitnessState(b["state"]);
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
        // The refusal is raised while room_ and seat_ still hold the lost seat; they are cleared
        // after it.
        if (t == "refused" && intOf("seq", 0) == 0 && (b.value("reason", "") == "bad_secret")) {
            room_.clear();
            seat_ = -1;
        }
    }
}

}  // namespace ludo::online
