// The game server's transport: WebSocket connections on an Asio event loop, each room on a strand.
#include "server/server.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "engine/log.hpp"
#include "online/clients/game_protocol.hpp"
#include "server/directory.hpp"
#include "online/clients/tls_pipe.hpp"
#include "server/room.hpp"
#include "server/room_store.hpp"
#include "server/secrets.hpp"

namespace ludo::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
// A connection's socket: TCP, or for wss:// the plain end of the TLS pipe (a local socket).
using AnySocket = asio::generic::stream_protocol::socket;
using AnyStream = beast::basic_stream<asio::generic::stream_protocol>;

namespace {

class ServerImpl;
class Session;

// One mebibyte, 1,048,576 bytes, counted over the texts waiting and the one being written.
constexpr std::size_t kMostQueuedBytes = 1 << 20;  // a client this far behind is dropped

// Seconds since the first call in this process. Sessions, rooms and address limits share this one
// zero, so their times can be compared across threads, but a value means nothing after a restart.
// The steady clock does not jump when the system time is set.
double Now() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A room and the strand it is served on. Everything it holds is touched on the strand only.
class RoomActor final : public RoomOutput, public std::enable_shared_from_this<RoomActor> {
public:
    RoomActor(ServerImpl& server, std::string code, std::string creator);
    // Runs `fn` on the room's strand, in the order posted, and then Settle, so that whatever `fn`
    // did to the deadline or the phase is acted on at once. The captured pointer keeps the actor
    // alive until then, even if it has left the server's table.
    void Post(std::function<void(RoomActor&)> fn) {
        asio::post(strand_, [self = shared_from_this(), fn = std::move(fn)] {
            fn(*self);
            self->Settle();
        });
    }
    void Send(PeerId peer, const std::string& text) override;
    void Drop(PeerId peer) override;
    void Log(const std::string& line) override;
    // The pointer is weak because a session holds its room strongly: two strong pointers would
    // keep both alive for good.
    void Attach(PeerId peer, std::weak_ptr<Session> s) { peers_[peer] = std::move(s); }
    // The peer is forgotten first, so what the room sends while it handles the disconnection no
    // longer goes to it.
    void Detach(PeerId peer) {
        peers_.erase(peer);
        if (room_) room_->Disconnected(peer, Now());
    }
    // After each step: the timer follows the room's next deadline, and a closed room is let go.
    void Settle();
    // Another server holds the room now: its connections close, so that its players ask again.
    void Lost();

    ServerImpl& server_;
    // `creator_` is the address whose count of open rooms drops in RoomClosed. It is empty for a
    // room restored or taken over from a log, which counts for no address.
    std::string code_, creator_;
    std::string keyHash_;  // of the create that opened it, when it carried a key
    // Null once the room has closed or was lost to another server, while sessions may still hold
    // the actor. A function posted to the actor must therefore check it first; only the opening
    // step, which runs before all others, need not.
    std::unique_ptr<Room> room_;

private:
    void Arm();
    asio::strand<asio::io_context::executor_type> strand_;
    asio::steady_timer timer_;
    // The deadline the timer is waiting for, or none. Arm compares it to tell a current wait from
    // an outdated one.
    std::optional<double> armed_;
    std::unordered_map<PeerId, std::weak_ptr<Session>> peers_;
};

class ServerImpl final : public Server {
public:
    explicit ServerImpl(const ServerOptions& o)
        : options_(o), ioc_(std::make_unique<asio::io_context>(std::max(1, Threads(o)))),
          acceptor_(std::make_unique<tcp::acceptor>(*ioc_)) {}
    ~ServerImpl() override { Stop(); }

    // hardware_concurrency may return 0 when it does not know, hence the least of 1.
    static int Threads(const ServerOptions& o) {
        return o.threads > 0 ? o.threads : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    }

    bool Begin(std::string& why);
    int Port() const override { return port_; }
    std::string Url() const override {
        const bool v6 = options_.host.find(':') != std::string::npos;
        return std::string(tls_ ? "wss://" : "ws://") + (v6 ? "[" + options_.host + "]" : options_.host) + ":" +
               std::to_string(port_) + "/";
    }
    void Stop() override;
    int OpenRooms() const override {
        std::lock_guard lock(roomsMutex_);
        return static_cast<int>(rooms_.size());
    }
    int Connections() const override { return connections_.load(); }

    void Log(const std::string& line) {
        if (options_.log) options_.log(line);
        else engine::Log(line);
    }
    // The limits by address.
    bool MayCreateRoom(const std::string& address, std::string& reason, std::string& message);
    bool MayTryCode(const std::string& address);
    void WrongCode(const std::string& address);
    std::shared_ptr<RoomActor> FindRoom(const std::string& code) {
        std::lock_guard lock(roomsMutex_);
        return FindRoomLocked(code);
    }
    // For callers that already hold roomsMutex_, which cannot be locked twice by one thread.
    std::shared_ptr<RoomActor> FindRoomLocked(const std::string& code) {
        auto it = rooms_.find(code);
        return it == rooms_.end() ? nullptr : it->second;
    }
    // The room a create with this key opened, if it is still open.
    std::shared_ptr<RoomActor> RoomCreatedWith(const std::string& keyHash) {
        std::lock_guard lock(roomsMutex_);
        auto it = createdWith_.find(keyHash);
        return it == createdWith_.end() ? nullptr : FindRoomLocked(it->second);
    }
    // A new room, with `open` posted to it before anyone else can find it. When a room was opened
    // with the same key in the meantime, that room instead (and `repeat`).
    std::shared_ptr<RoomActor> NewRoom(const std::string& address, const std::string& keyHash,
                                       std::function<void(RoomActor&)> open, bool& repeat, std::string& why);
    // A room this server does not hold: owned by another (its address in `url`), taken over from
    // its log when its owner's lease ran out, or none.
    enum class Reached { Here, Redirect, Nowhere, Unavailable };
    Reached Reach(const std::string& code, std::shared_ptr<RoomActor>& room, std::string& url);
    void RoomClosed(RoomActor& actor);
    RoomTimes Times() const {
        RoomTimes t;
        t.botDelay = options_.botDelaySeconds;
        t.awaySeconds = options_.awaySeconds;
        t.idleClose = options_.idleCloseSeconds;
        t.spectatorsMost = options_.limits.spectatorsPerRoom;
        t.defaultTimer = options_.turnSeconds;
        return t;
    }
    std::unique_ptr<FaceSource> Faces(const std::string& code) {
        return options_.faces ? options_.faces(code) : home_->Faces(code);
    }

    ServerOptions options_;
    std::unique_ptr<asio::io_context> ioc_;
    std::atomic<int> connections_{0};
    // Starts at 1, so no connection gets the 0 that an unconnected seat has as its peer.
    std::atomic<PeerId> nextPeer_{1};
    std::unique_ptr<RoomHome> home_;

private:
    void Accept();
    void Renew();
    std::mutex takeMutex_;  // one takeover at a time
    std::unique_ptr<asio::steady_timer> renewTimer_;
    // What the limits know of one address: its open rooms, and the times of its wrong codes and
    // secrets, oldest first.
    struct Address {
        int rooms = 0;
        std::deque<double> wrong;
    };
    std::unique_ptr<tcp::acceptor> acceptor_;
    std::unique_ptr<clients::TlsPipe> tls_;
    int port_ = 0;
    std::vector<std::thread> threads_;
    // Guards rooms_ and createdWith_, which change together; addressMutex_ guards addresses_. The
    // two are taken one after the other and not nested, so there is no lock order to keep between
    // them. takeMutex_ is taken before roomsMutex_.
    mutable std::mutex roomsMutex_;
    std::unordered_map<std::string, std::shared_ptr<RoomActor>> rooms_;
    std::unordered_map<std::string, std::string> createdWith_;  // create keys' digests: their rooms
    std::mutex addressMutex_;
    std::unordered_map<std::string, Address> addresses_;
    bool stopped_ = false;
};

// One client connection.
class Session final : public std::enable_shared_from_this<Session> {
public:
    // Starts with a full bucket of tokens, so a new client may send its first messages in a burst.
    // The delay timer uses the socket's own strand, as all of the session's state does.
    Session(ServerImpl& server, AnySocket socket, std::string address)
        : server_(server), ws_(std::move(socket)), id_(server.nextPeer_++), address_(std::move(address)),
          wrongTimer_(ws_.get_executor()) {
        tokens_ = server.options_.limits.messageBurst;
        lastRefill_ = Now();
    }
    ~Session() { --server_.connections_; }

    // Separate from the constructor because shared_from_this works only once a shared_ptr owns the
    // session. From here on the pending handlers keep it alive, and when the last of them goes the
    // destructor takes back the count raised here.
    void Run() {
        ++server_.connections_;
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        // Past the protocol's limit a message is answered "too_large"; far past it the socket reads no more.
        ws_.read_message_max(server_.options_.limits.messageBytes * 4);
        ws_.async_accept([self = shared_from_this()](beast::error_code ec) {
            if (!ec) self->Read();
        });
    }

    // From any thread: queues a text for this client.
    void Send(std::string text) {
        // Rooms call this from their own strands, while the queue belongs to the connection's
        // strand; the post carries the text across.
        asio::post(ws_.get_executor(), [self = shared_from_this(), t = std::make_shared<std::string>(std::move(text))] {
            self->Queue(std::move(t));
        });
    }
    // After what was queued for it (a last error) is written, or a second at most.
    void Close() {
        asio::post(ws_.get_executor(), [self = shared_from_this()] { self->CloseAfterWrite(); });
    }

private:
    // Runs on the connection's strand. The text being written stays in the queue until it is done,
    // so it counts too: with 1,000,000 bytes unsent, a further 50,000 make 1,050,000, over the
    // limit, and the client is dropped. Once closing_ is set, new texts are ignored.
    void Queue(std::shared_ptr<std::string> text) {
        if (closing_) return;
        queuedBytes_ += text->size();
        if (queuedBytes_ > kMostQueuedBytes) {
            server_.Log("Connection from " + address_ + " dropped: it reads its messages too slowly");
            CloseNow();
            return;
        }
        queue_.push_back(std::move(text));
        if (!writing_) Write();
    }
    void Write() {
        writing_ = true;
        ws_.text(true);
        // The stream allows one write at a time, so the next starts only from this handler. The
        // front text is removed here and not before, because the write reads its bytes until it
        // completes.
        ws_.async_write(asio::buffer(*queue_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->queuedBytes_ -= self->queue_.front()->size();
            self->queue_.pop_front();
            self->writing_ = false;
            if (ec) return;
            if (!self->queue_.empty()) self->Write();
        });
    }
    // Cuts the connection without a WebSocket closing handshake and without waiting for queued
    // texts; CloseAfterWrite is the way to let those out first. The flag makes a second call do
    // nothing.
    void CloseNow() {
        if (closing_) return;
        closing_ = true;
        beast::error_code ec;
        beast::get_lowest_layer(ws_).socket().shutdown(asio::socket_base::shutdown_both, ec);
        beast::get_lowest_layer(ws_).close();
    }
    void Read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
    }
    void OnRead(beast::error_code ec) {
        if (ec) {
            if (ec == websocket::error::message_too_big)
                server_.Log("Connection from " + address_ + " closed: a message over the size limit");
            Gone();
            return;
        }
        std::string text = beast::buffers_to_string(buffer_.data());
        buffer_.consume(buffer_.size());
        // The protocol is text only: a binary message goes on as an empty text, so its bytes are
        // not parsed.
        if (!ws_.got_text()) text.clear();
        // The next read starts only after this returns, so one client's messages are handled, and
        // posted to its room, in the order they came.
        Handle(text);
        if (!closing_) Read();
    }
    // Tells the room by id alone, since the session may be gone by the time the room's strand runs
    // the function.
    void Gone() {
        closing_ = true;
        if (room_) room_->Post([id = id_](RoomActor& r) { r.Detach(id); });
        room_.reset();
    }
    // With a number above 0 the answer is "refused" and carries that number, so the client can
    // match it to what it sent; with 0 it is a plain "error". It calls Queue directly, so it must
    // run on the connection's strand.
    void Error(const std::string& reason, const std::string& message, std::int64_t seq = 0) {
        nlohmann::json j{{"type", seq > 0 ? "refused" : "error"}, {"reason", reason}, {"message", message}};
        if (seq > 0) j["seq"] = seq;
        Queue(std::make_shared<std::string>(j.dump()));
    }
    // A token bucket: each message takes one token, and tokens grow back with time up to the
    // burst. With 10 messages a second and a burst of 20, an empty bucket holds 5 after half a
    // second and is full after two. Less than one whole token refuses the message.
    bool RateOk(std::int64_t seq) {
        const auto& lim = server_.options_.limits;
        const double now = Now();
        tokens_ = std::min(lim.messageBurst, tokens_ + (now - lastRefill_) * lim.messagesPerSecond);
        lastRefill_ = now;
        if (tokens_ >= 1) {
            tokens_ -= 1;
            return true;
        }
        // The count of refused messages is not reset while the connection lasts: the first is
        // logged, and the one that reaches droppedBeforeClose ends the connection.
        if (dropped_++ == 0) server_.Log("Connection from " + address_ + " rate-limited (over " +
                                         std::to_string(static_cast<int>(lim.messagesPerSecond)) + " messages a second)");
        if (dropped_ >= lim.droppedBeforeClose) {
            server_.Log("Connection from " + address_ + " closed: it kept sending too fast");
            CloseNow();
            return false;
        }
        // An intention is refused by its number, so that its client may send it again; other messages
        // are told at most once a second.
        if (seq > 0) {
            Error("rate_limited", "Too many messages; slow down.", seq);
        } else if (now - lastRateError_ >= 1) {
            lastRateError_ = now;
            Error("rate_limited", "Too many messages; slow down.");
        }
        return false;
    }
    // Moves the connection to `room`, leaving the one it was in. Attach is posted here, so
    // whatever the caller posts to the room afterwards finds the peer known and can answer it.
    // Binding to the same room again changes nothing.
    void Bind(std::shared_ptr<RoomActor> room) {
        if (room_ == room) return;
        if (room_) room_->Post([id = id_](RoomActor& r) { r.Detach(id); });
        room_ = std::move(room);
        room_->Post([id = id_, weak = weak_from_this()](RoomActor& r) { r.Attach(id, weak); });
    }
    void Handle(const std::string& text) {
        std::string reason, why;
        auto m = online::ReadClientMessage(text, reason, why);
        // The message is read before the rate is checked, so that a refusal can name its number.
        // Unreadable messages take a token as well.
        if (!RateOk(m ? m->seq : 0)) return;
        if (!m) {
            if (reason == "too_large") {
                server_.Log("Connection from " + address_ + " closed: " + why);
                Error(reason, why);
                // The error is written before the connection closes.
                asio::post(ws_.get_executor(), [self = shared_from_this()] { self->CloseAfterWrite(); });
                // Set only after Error, because Queue takes nothing more once it is set. It also
                // stops further reading.
                closing_ = true;
                return;
            }
            Error(reason, why);
            return;
        }
        using online::ClientType;
        switch (m->type) {
            case ClientType::Create: {
                // Only the digest of the key is used to find the room again; an empty one means
                // that the create cannot be recognised when repeated.
                const std::string keyHash = m->key.empty() ? "" : Sha256Hex(m->key);
                // Copies the id and the message, as this runs later on the room's strand. The room
                // may have closed by then, so that is checked there.
                auto again = [id = id_, msg = *m](RoomActor& r) {
                    if (!r.room_) {
                        r.Send(id, R"({"type":"error","reason":"no_such_room","message":"That room is closed."})");
                        return;
                    }
                    r.room_->Handle(id, msg, Now());
                };
                // Sent again after a drop: answered by the room it opened, which counts once.
                if (!keyHash.empty()) {
                    if (auto room = server_.RoomCreatedWith(keyHash)) {
                        Bind(room);
                        room->Post(again);
                        return;
                    }
                }
                std::string message;
                if (!server_.MayCreateRoom(address_, reason, message)) {
                    Error(reason, message);
                    return;
                }
                bool repeat = false;
                auto room = server_.NewRoom(
                    address_, keyHash,
                    [id = id_, msg = *m, weak = weak_from_this()](RoomActor& r) {
                        r.Attach(id, weak);  // so that the answer reaches it
                        if (!r.room_->Open(msg.settings, msg.name, id, Now(), msg.key))
                            r.Send(id, R"({"type":"error","reason":"unavailable","message":"The server cannot open a room now."})");
                    },
                    repeat, why);
                if (!room) {
                    Error("unavailable", "The server cannot open a room now.");
                    return;
                }
                Bind(room);
                // Another create with the same key came first, so the opening function was not
                // run. The room that one opened is given the message instead, and answers it as a
                // repeated create.
                if (repeat) room->Post(again);
                return;
            }
            case ClientType::Join:
            case ClientType::Spectate:
            case ClientType::Reconnect: {
                // Asked before the code is looked up, so an address over its limit is refused even
                // with a right code and learns nothing about which codes exist.
                if (!server_.MayTryCode(address_)) {
                    Error("too_many_attempts", "Too many wrong codes from your address; try again later.");
                    return;
                }
                auto room = server_.FindRoom(m->room);
                if (!room) {
                    std::string url;
                    switch (server_.Reach(m->room, room, url)) {
                        case ServerImpl::Reached::Redirect:
                            Queue(std::make_shared<std::string>(
                                nlohmann::json{{"type", "redirect"}, {"room", m->room}, {"url", url}}.dump()));
                            return;
                        case ServerImpl::Reached::Unavailable:
                            // The connection closes after the error, so that the client comes back later by itself.
                            Error("unavailable", "The room's server cannot be reached now; try again in a moment.");
                            asio::post(ws_.get_executor(), [self = shared_from_this()] { self->CloseAfterWrite(); });
                            closing_ = true;
                            return;
                        // Here has set `room` and Nowhere has left it null; the check below tells
                        // them apart.
                        default:
                            break;
                    }
                }
                if (!room) {
                    // Counted at once, while the answer waits for the timer. Another wrong code
                    // during the wait starts it anew and cancels the earlier answer.
                    server_.WrongCode(address_);
                    // A wrong code costs time, so that codes cannot be tried quickly one after another.
                    wrongTimer_.expires_after(std::chrono::milliseconds(
                        static_cast<int>(server_.options_.limits.wrongCodeDelaySeconds * 1000)));
                    wrongTimer_.async_wait([self = shared_from_this()](beast::error_code ec) {
                        if (!ec) self->Error("no_such_room", "There is no room with that code.");
                    });
                    return;
                }
                Bind(room);
                room->Post([id = id_, msg = *m, address = address_](RoomActor& r) {
                    if (!r.room_) {
                        r.Send(id, R"({"type":"error","reason":"no_such_room","message":"That room is closed."})");
                        return;
                    }
                    // A wrong seat secret counts against the address just as a wrong code does.
                    // This runs on the room's strand, which is fine because WrongCode takes its
                    // own lock.
                    if (r.room_->Handle(id, msg, Now()).wrongSecret) r.server_.WrongCode(address);
                });
                return;
            }
            default:
                // A connection in no room yet may ping, which is answered without any room; other
                // messages need a seat first.
                if (!room_) {
                    if (m->type == ClientType::Ping) Queue(std::make_shared<std::string>(R"({"type":"pong"})"));
                    else Error("not_seated", "Take a seat first.", m->seq);
                    return;
                }
                room_->Post([id = id_, msg = *m](RoomActor& r) {
                    if (!r.room_) {
                        r.Send(id, R"({"type":"error","reason":"no_such_room","message":"That room is closed."})");
                        return;
                    }
                    r.room_->Handle(id, msg, Now());
                });
        }
    }
    // Looks again every 20 milliseconds whether the queue is empty, 50 times at most, which makes
    // the second after which a client that does not read is cut off.
    void CloseAfterWrite(int tries = 50) {
        if ((writing_ || !queue_.empty()) && tries > 0) {
            auto t = std::make_shared<asio::steady_timer>(ws_.get_executor(), std::chrono::milliseconds(20));
            // The handler holds the timer it waits for; otherwise the timer would be destroyed on
            // return and the wait cancelled.
            t->async_wait([self = shared_from_this(), t, tries](beast::error_code) { self->CloseAfterWrite(tries - 1); });
            return;
        }
        // Callers may have set the flag to stop reading, and CloseNow does nothing while it is
        // set.
        closing_ = false;
        CloseNow();
    }

    ServerImpl& server_;
    websocket::stream<AnyStream> ws_;
    beast::flat_buffer buffer_;
    PeerId id_;
    std::string address_;
    std::shared_ptr<RoomActor> room_;
    std::deque<std::shared_ptr<std::string>> queue_;
    std::size_t queuedBytes_ = 0;
    bool writing_ = false, closing_ = false;
    // Now() starts near 0, so -10 lets the first rate error be told even in the process's first
    // second.
    double tokens_ = 0, lastRefill_ = 0, lastRateError_ = -10;
    int dropped_ = 0;
    asio::steady_timer wrongTimer_;
};

// The timer is made on the strand, so its handler, and with it Tick, does not run at the same time
// as a posted function.
RoomActor::RoomActor(ServerImpl& server, std::string code, std::string creator)
    : server_(server), code_(std::move(code)), creator_(std::move(creator)), strand_(asio::make_strand(*server.ioc_)),
      timer_(strand_) {}

void RoomActor::Send(PeerId peer, const std::string& text) {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    if (auto s = it->second.lock()) s->Send(text);
}

// The session still writes what was queued for it before it closes, but the room can send it
// nothing more.
void RoomActor::Drop(PeerId peer) {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    if (auto s = it->second.lock()) s->Close();
    peers_.erase(it);
}

void RoomActor::Log(const std::string& line) { server_.Log(line); }

// RoomClosed resets room_, so functions posted to the actor later come through here and stop at
// the first check; the room is not archived twice.
void RoomActor::Settle() {
    if (!room_) return;
    if (room_->closed()) {
        timer_.cancel();
        server_.RoomClosed(*this);
        return;
    }
    Arm();
}

// The room is let go without being archived: its log belongs to the server that holds it now.
// Resetting it also stops Settle from arming the timer again.
void RoomActor::Lost() {
    server_.Log("Room " + code_ + ": another server holds it now; its players are sent there");
    for (auto& [peer, weak] : peers_)
        if (auto s = weak.lock()) s->Close();
    peers_.clear();
    timer_.cancel();
    room_.reset();
}

void RoomActor::Arm() {
    const std::optional<double> due = room_->Deadline();
    // Most steps may leave the deadline as it was; the running wait is then kept.
    if (due == armed_) return;
    armed_ = due;
    timer_.cancel();
    if (!due) return;
    // A deadline already past gives a wait of 0, so an overdue Tick runs at once, as may happen
    // after a restore.
    timer_.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(std::max(0.0, *due - Now()))));
    timer_.async_wait([self = shared_from_this(), due](beast::error_code ec) {
        // A cancel comes too late for a handler that is already queued, which then sees no error.
        // The deadline it was started for shows whether it is still the one wanted.
        if (ec || self->armed_ != due || !self->room_) return;
        // Cleared before Tick, so that Settle starts a new wait even if the room names the same
        // deadline again.
        self->armed_.reset();
        self->room_->Tick(Now());
        self->Settle();
    });
}

// The order matters: the port is bound before the Redis home is made, because the address it
// advertises may contain the port. Rooms are restored before Accept, and the threads start last,
// so until then nothing else touches the tables. On failure the caller destroys the server, and
// Stop clears away what was made.
bool ServerImpl::Begin(std::string& why) {
    if (options_.redis.empty()) {
        home_ = MakeLocalHome(options_.data);
        if (!home_->Prepare(why)) return false;
    }
    if (!options_.tlsCert.empty() || !options_.tlsKey.empty()) {
        if (options_.tlsCert.empty() || options_.tlsKey.empty()) {
            why = "wss:// needs both a certificate and its key";
            return false;
        }
        std::string tlsWhy;
        tls_ = clients::TlsPipe::Server(options_.tlsCert.string(), options_.tlsKey.string(), Threads(options_), tlsWhy);
        if (!tls_) {
            why = "cannot serve wss://: " + tlsWhy;
            return false;
        }
    }
    beast::error_code ec;
    const auto address = asio::ip::make_address(options_.host, ec);
    if (ec) {
        why = "\"" + options_.host + "\" is not an address to listen on";
        return false;
    }
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(options_.port));
    // Each step runs only if those before it succeeded, so `ec` still holds the first error when
    // it is reported.
    acceptor_->open(endpoint.protocol(), ec);
    if (!ec) acceptor_->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor_->bind(endpoint, ec);
    if (!ec) acceptor_->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        why = "cannot listen on " + options_.host + ":" + std::to_string(options_.port) + ": " + ec.message();
        return false;
    }
    // Read back from the socket, since with port 0 the system chooses a free one.
    port_ = acceptor_->local_endpoint().port();
    if (!options_.redis.empty()) {
        RedisHomeOptions ro;
        auto address = ParseRedisUrl(options_.redis, why);
        if (!address) return false;
        ro.redis = *address;
        ro.advertise = options_.advertise.empty() ? Url() : options_.advertise;
        ro.leaseSeconds = options_.leaseSeconds;
        // Renews at least three times within a lease, and at least once a second: a lease of 10
        // seconds is renewed every second, one of 1.5 seconds every half second.
        ro.renewSeconds = std::min(1.0, options_.leaseSeconds / 3);
        ro.seedKey = options_.seedKey;
        home_ = MakeRedisHome(ro, why);
        if (!home_) return false;
    }
    // The open rooms come back from their logs before anyone can connect.
    std::vector<std::string> problems;
    auto saved = home_->LoadOpen(problems);
    for (const auto& p : problems) Log(p);
    int restored = 0;
    for (auto& s : saved) {
        auto actor = std::make_shared<RoomActor>(*this, s.code, "");
        actor->room_ = std::make_unique<Room>(s.code, Times(), *actor, std::move(s.log), Faces(s.code));
        std::string rwhy;
        // The replay decides whether a room comes back. If it fails, resetting the room closes the
        // log, and its records are neither moved nor changed.
        if (!actor->room_->Restore(s.records, Now(), rwhy)) {
            Log("Room " + s.code + ": its log does not replay (" + rwhy + "); left on disk, not reopened");
            actor->room_.reset();
            continue;
        }
        // The log already ends with the room closed, so there is nothing to serve. The room is
        // reset first to close the log, then archived.
        if (actor->room_->closed()) {
            actor->room_.reset();
            home_->Archive(s.code);
            continue;
        }
        ++restored;
        actor->keyHash_ = actor->room_->createKeyHash();
        // Lets a client that repeats its create after a restart find the room it had opened.
        if (!actor->keyHash_.empty()) createdWith_[actor->keyHash_] = s.code;
        rooms_[s.code] = actor;
    }
    if (!saved.empty()) Log("Reopened " + std::to_string(restored) + " rooms from their logs");
    for (auto& [code, actor] : rooms_) actor->Post([](RoomActor&) {});  // arms each room's timer
    Accept();
    if (home_->RenewEvery() > 0) {
        renewTimer_ = std::make_unique<asio::steady_timer>(*ioc_);
        Renew();
    }
    const int n = Threads(options_);
    for (int i = 0; i < n; ++i) threads_.emplace_back([this] { ioc_->run(); });
    return true;
}

void ServerImpl::Accept() {
    // Only the end of the acceptor stops this loop; after other errors it goes on accepting.
    acceptor_->async_accept(asio::make_strand(*ioc_), [this](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted) return;
        if (!ec) {
            socket.set_option(tcp::no_delay(true), ec);
            const auto peer = socket.remote_endpoint(ec);
            std::string address = ec ? "?" : peer.address().to_string();
            const auto protocol = socket.local_endpoint(ec).protocol();
            // Takes the descriptor out of the TCP socket, because a session uses a general stream
            // socket that may also be the local end of the TLS pipe. The client's address was read
            // before this, since the pipe's end could not tell it.
            int fd = socket.release(ec);
            asio::generic::stream_protocol kind(protocol.family(), protocol.protocol());
            if (tls_ && fd >= 0) {
                // TLS runs in the pipe; the session speaks on its plain end.
                fd = tls_->Wrap(fd);
                kind = asio::generic::stream_protocol(AF_UNIX, 0);
                if (fd < 0) Log("A wss:// connection from " + address + " could not be set up");
            }
            if (fd >= 0) {
                // Each connection has its own strand, so its handlers run one at a time, whichever
                // thread they are on.
                AnySocket any(asio::make_strand(*ioc_));
                any.assign(kind, fd, ec);
                // If the socket did not take the descriptor, it still has to be closed here.
                if (ec) ::close(fd);
                else std::make_shared<Session>(*this, std::move(any), std::move(address))->Run();
            }
        } else if (ec == asio::error::no_descriptors) {
            Log("Out of file descriptors: a connection was not accepted");
        }
        Accept();
    });
}

// May be called more than once; the destructor calls it too. The threads are joined first, so no
// handler runs while the rest is taken down, and the acceptor and timer go before the event loop
// they use. Rooms are neither closed nor archived here, so their logs can be opened again at the
// next start.
void ServerImpl::Stop() {
    if (stopped_) return;
    stopped_ = true;
    ioc_->stop();
    for (auto& t : threads_) t.join();
    threads_.clear();
    {
        std::lock_guard lock(roomsMutex_);
        rooms_.clear();
    }
    // The connections and rooms still held by pending handlers go with the event loop.
    acceptor_.reset();
    renewTimer_.reset();
    ioc_.reset();
    tls_.reset();
}

// Checks the limit of the whole server, then that of the address. It only looks: NewRoom raises
// the address's count once the room exists.
bool ServerImpl::MayCreateRoom(const std::string& address, std::string& reason, std::string& message) {
    {
        std::lock_guard lock(roomsMutex_);
        if (static_cast<int>(rooms_.size()) >= options_.maxRooms) {
            reason = "too_many_rooms";
            message = "The server has as many rooms as it takes; try again later.";
            Log("Room refused: the server holds its most rooms (" + std::to_string(options_.maxRooms) + ")");
            return false;
        }
    }
    std::lock_guard lock(addressMutex_);
    if (addresses_[address].rooms >= options_.limits.roomsPerAddress) {
        reason = "too_many_rooms";
        message = "Your address has as many open rooms as it may.";
        Log("Room refused: " + address + " has " + std::to_string(options_.limits.roomsPerAddress) + " open rooms");
        return false;
    }
    return true;
}

// Drops the times that have left the window, then compares what remains. Times are added in order,
// so looking at the front is enough. With a window of 600 seconds, a wrong code at 100 no longer
// counts at 701.
bool ServerImpl::MayTryCode(const std::string& address) {
    std::lock_guard lock(addressMutex_);
    auto it = addresses_.find(address);
    if (it == addresses_.end()) return true;
    auto& wrong = it->second.wrong;
    const double now = Now();
    while (!wrong.empty() && wrong.front() < now - options_.limits.wrongCodeWindowSeconds) wrong.pop_front();
    return static_cast<int>(wrong.size()) < options_.limits.wrongCodesPerAddress;
}

void ServerImpl::WrongCode(const std::string& address) {
    std::lock_guard lock(addressMutex_);
    auto& wrong = addresses_[address].wrong;
    wrong.push_back(Now());
    // Tests for equality, so that the line is logged when the limit is reached and not for each
    // wrong code beyond it.
    if (static_cast<int>(wrong.size()) == options_.limits.wrongCodesPerAddress)
        Log("Joins refused from " + address + ": " + std::to_string(wrong.size()) + " wrong codes or secrets");
}

// Draws up to 20 random codes until one is free both in memory and in the home. The log is made
// without holding roomsMutex_, so other lookups are not held up by it; that is why the key is
// looked up again under the lock afterwards.
std::shared_ptr<RoomActor> ServerImpl::NewRoom(const std::string& address, const std::string& keyHash,
                                               std::function<void(RoomActor&)> open, bool& repeat, std::string& why) {
    repeat = false;
    for (int attempt = 0; attempt < 20; ++attempt) {
        const std::string code = RandomRoomCode();
        {
            std::lock_guard lock(roomsMutex_);
            if (rooms_.count(code)) continue;
        }
        auto log = home_->Create(code, why);
        if (!log) {
            // Told by the exact text of `why`: this reason draws another code, and any other ends
            // the attempt.
            if (why == "the code is in use") continue;
            Log("Room refused: its log cannot be made (" + why + ")");
            return nullptr;
        }
        auto actor = std::make_shared<RoomActor>(*this, code, address);
        actor->room_ = std::make_unique<Room>(code, Times(), *actor, std::move(log), Faces(code));
        actor->keyHash_ = keyHash;
        {
            std::lock_guard lock(roomsMutex_);
            if (!keyHash.empty()) {
                // The same create on two connections at once: the first one opens the room.
                auto it = createdWith_.find(keyHash);
                if (it != createdWith_.end()) {
                    if (auto first = FindRoomLocked(it->second)) {
                        // This room lost to an earlier create with the same key. Its log is closed
                        // and archived, and it was neither entered in the table nor counted for
                        // the address.
                        actor->room_.reset();
                        home_->Archive(code);
                        repeat = true;
                        return first;
                    }
                }
                // Also replaces an entry whose room is no longer open.
                createdWith_[keyHash] = code;
            }
            // Opening is the room's first step, before anyone can find it.
            actor->Post(std::move(open));
            rooms_[code] = actor;
        }
        std::lock_guard lock(addressMutex_);
        ++addresses_[address].rooms;
        return actor;
    }
    why = "no free code";
    return nullptr;
}

// Runs when FindRoom found nothing. It looks again under takeMutex_, because another connection
// may have brought the room here while this one waited. Only an orphaned room is taken over; `url`
// is set only for Redirect.
ServerImpl::Reached ServerImpl::Reach(const std::string& code, std::shared_ptr<RoomActor>& room, std::string& url) {
    std::lock_guard take(takeMutex_);
    if ((room = FindRoom(code))) return Reached::Here;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const RoomHome::Found found = home_->Locate(code);
        switch (found.where) {
            case RoomHome::Found::Where::Nowhere: return Reached::Nowhere;
            case RoomHome::Found::Where::Unreachable: return Reached::Unavailable;
            case RoomHome::Found::Where::Elsewhere: url = found.url; return Reached::Redirect;
            case RoomHome::Found::Where::Orphan: break;
        }
        std::string why;
        auto saved = home_->TakeOver(code, why);
        if (!saved) {
            // Matched by its exact text. Other reasons lead to a second Locate, which may now name
            // the new owner; after two attempts the room counts as unavailable.
            if (why == "no such room") return Reached::Nowhere;
            continue;  // another server was quicker: it is asked where the room is again
        }
        auto actor = std::make_shared<RoomActor>(*this, code, "");
        actor->room_ = std::make_unique<Room>(code, Times(), *actor, std::move(saved->log), Faces(code));
        std::string rwhy;
        if (!actor->room_->Restore(saved->records, Now(), rwhy)) {
            Log("Room " + code + ": its log does not replay (" + rwhy + "); not taken over");
            home_->Release(code);
            // Unavailable rather than Nowhere, so the player's code is not counted as a wrong one.
            return Reached::Unavailable;
        }
        if (actor->room_->closed()) {
            actor->room_.reset();
            home_->Archive(code);
            return Reached::Nowhere;
        }
        Log("Room " + code + " taken over from its log at version " + std::to_string(actor->room_->version()));
        actor->keyHash_ = actor->room_->createKeyHash();
        {
            std::lock_guard lock(roomsMutex_);
            // Entered only after the whole replay, so nobody can find the room half restored.
            rooms_[code] = actor;
            if (!actor->keyHash_.empty()) createdWith_[actor->keyHash_] = code;
        }
        actor->Post([](RoomActor&) {});  // arms its timer
        room = actor;
        return Reached::Here;
    }
    return Reached::Unavailable;
}

// Waits, renews, then starts itself again, so two rounds never overlap. A period of 0.5 becomes
// 500 milliseconds.
void ServerImpl::Renew() {
    renewTimer_->expires_after(std::chrono::milliseconds(static_cast<int>(home_->RenewEvery() * 1000)));
    renewTimer_->async_wait([this](beast::error_code ec) {
        if (ec) return;
        std::vector<std::string> codes;
        {
            std::lock_guard lock(roomsMutex_);
            for (const auto& [code, actor] : rooms_) codes.push_back(code);
        }
        // Works on a copy of the codes, so the table is not locked while the home is asked. The
        // codes it returns are treated as lost to another server.
        for (const auto& code : home_->Renew(codes)) {
            std::shared_ptr<RoomActor> actor;
            {
                std::lock_guard lock(roomsMutex_);
                auto it = rooms_.find(code);
                // The room may have closed while the leases were being renewed.
                if (it == rooms_.end()) continue;
                actor = it->second;
                // Out of the table before Lost runs, so a player who asks again is sent through
                // Reach to the new owner and not back to this actor.
                rooms_.erase(it);
                if (!actor->keyHash_.empty()) createdWith_.erase(actor->keyHash_);
            }
            actor->Post([](RoomActor& r) { r.Lost(); });
        }
        Renew();
    });
}

// Called by Settle on the room's strand. The code stays in the table until the log is archived, so
// meanwhile NewRoom does not draw it and Reach is not asked for it.
void ServerImpl::RoomClosed(RoomActor& actor) {
    actor.room_.reset();  // closes its log
    home_->Archive(actor.code_);
    {
        std::lock_guard lock(roomsMutex_);
        rooms_.erase(actor.code_);
        if (!actor.keyHash_.empty()) createdWith_.erase(actor.keyHash_);
    }
    if (!actor.creator_.empty()) {
        std::lock_guard lock(addressMutex_);
        auto it = addresses_.find(actor.creator_);
        // The count is lowered inside the condition, and only when above 0. An address with no
        // rooms and no wrong codes left is forgotten, so the table does not keep it for good.
        if (it != addresses_.end() && it->second.rooms > 0 && --it->second.rooms == 0 && it->second.wrong.empty())
            addresses_.erase(it);
    }
}

}  // namespace

// Returns null with `why` set when Begin fails. The address is logged only afterwards, when the
// real port is known.
std::unique_ptr<Server> Server::Start(const ServerOptions& options, std::string& why) {
    auto s = std::make_unique<ServerImpl>(options);
    if (!s->Begin(why)) return nullptr;
    s->Log("Game server listening on " + s->Url());
    return s;
}

}  // namespace ludo::server
