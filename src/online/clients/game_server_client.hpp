#pragma once
// The game's connection to a game server (`ludo serve`, docs/online-protocol.md): it connects to
// ws://HOST:PORT/, sends the player's intentions and hands back what the server settled.
//
//   GameServerClient client({"ws://127.0.0.1:7420/", &devices.mainThread});
//   client.onEvent.Subscribe([](const online::RoomEvent& e) { ... });   // "rolled", "moved", ...
//   client.Create({.seats = 2, .bot = "normal", .timer = 30}, "Ana");     // or Join("K7MX2P", "Bo")
//   client.Roll();  client.Choose(2);
//
// Threads: the socket runs on a worker thread of the client's own; every handler below runs on
// the main thread, posted to the main-thread queue (drained once per frame). After the client is
// destroyed nothing more is posted or run.
//
// wss:// runs TLS in the https module (online/clients/tls_pipe.hpp), loaded on the first such
// connection.
//
// Reconnecting: when the connection drops, the client connects again by itself, backing off from
// half a second to a minute, and resumes its seat with the room code, the seat's secret and the
// last version it has seen; the server then sends the events missed (raised as onEvent, in order)
// or the whole state (onState). Intentions not yet answered are sent again with the same sequence
// number, which the server answers without applying them twice.
//
// Several servers: a server that does not hold the room answers "redirect" with its owner's
// address; the client goes there at once (at most 5 times in a row) and, after a drop there,
// comes back to the server it was given, which takes the room over when its owner died.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "online/clients/async.hpp"
#include "online/clients/game_protocol.hpp"

namespace engine {
class MainThreadQueue;
}

namespace ludo::online {

class GameServerClient {
public:
    enum class Link {
        Connecting,    // the first connection is being made
        Connected,     // connected (and, after a drop, resumed)
        Reconnecting,  // the connection dropped; trying again ("Reconnecting…")
        Closed,        // Close() was called, or the server refused the room for good
    };

    struct Options {
        std::string url;                               // ws://HOST:PORT[/PATH] or wss://
        std::string caFile;                            // wss://: the CA store (empty: the machine's)
        // More servers of the same room directory (`ludo serve --redis`), tried in turn when the
        // one before cannot be reached.
        std::vector<std::string> otherServers;
        engine::MainThreadQueue* mainThread = nullptr;  // where every handler runs
        double firstBackoffSeconds = 0.5;
        double maxBackoffSeconds = 60;
        double connectTimeoutSeconds = 10;
    };

    explicit GameServerClient(Options options);
    ~GameServerClient();
    GameServerClient(const GameServerClient&) = delete;
    GameServerClient& operator=(const GameServerClient&) = delete;

    // Set-up: one of these first (each connects when not connected yet).
    void Create(const RoomSettings& settings, const std::string& name);
    void Join(const std::string& room, const std::string& name);
    void Spectate(const std::string& room);
    // Comes back to a seat held earlier (after the game itself restarted).
    void Resume(const std::string& room, int seat, const std::string& secret, std::int64_t version);

    // Intentions; each returns its sequence number (answered by onAck or onRefused).
    std::int64_t Start();
    std::int64_t Roll();
    std::int64_t Choose(int piece);
    std::int64_t Emote(const std::string& emote);
    std::int64_t Leave();

    // Closes the connection for good (no more reconnecting).
    void Close();

    // What the client holds (main thread): the room, the seat (-1 none or spectator), the seat's
    // secret, the last version seen.
    const std::string& room() const { return room_; }
    int seat() const { return seat_; }
    const std::string& secret() const { return secret_; }
    std::int64_t version() const { return version_; }
    Link link() const { return link_; }

    // The room was created, joined or spectated: the room's whole state at version().
    ClientEvent<const nlohmann::json&> onSeated;
    // The whole state again (a resume after too many missed events).
    ClientEvent<const nlohmann::json&> onState;
    // Every room event once, in version order (also those missed while away).
    ClientEvent<const RoomEvent&> onEvent;
    // A resume ended (after its events or its state): the server's answer, with "turn", "awaiting"
    // ("roll" or "choose") and "movable" while the game is on.
    ClientEvent<const nlohmann::json&> onResumed;
    // True while the events a resume brought are raised (they happened while away).
    bool resuming() const { return resuming_; }
    ClientEvent<std::int64_t /*seq*/> onAck;
    // An intention (seq > 0) or a set-up message (seq 0) was refused: reason word and sentence.
    ClientEvent<std::int64_t /*seq*/, const std::string& /*reason*/, const std::string& /*message*/> onRefused;
    ClientEvent<Link> onLink;

    struct Shared;  // the state shared with the worker thread

private:
    void Deliver(const ServerMessage& m);  // main thread
    void DeliverJson(const ServerMessage& m);
    void SetLink(Link link);
    std::int64_t SendIntention(ClientMessage m);
    void SendSetup(ClientMessage m);

    std::shared_ptr<Shared> shared_;
    std::string room_, secret_;
    int seat_ = -1;
    std::int64_t version_ = 0;
    std::int64_t nextSeq_ = 1;
    Link link_ = Link::Connecting;
    bool resuming_ = false;
};

}  // namespace ludo::online
