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
//
// The dice (docs/fair-dice.md): a seat's client draws its own secret and hash chain (kept in this
// process's memory only), commits to them as soon as it is seated, reveals the secret when the game
// starts, and sends the next link of its chain with every roll it asks for (a roll asked for before
// the dice key is fixed waits for it). It keeps what the server showed it (the seed's commitment,
// its own seat's commitment and secret, every roll it saw) and checks it: the revealed seed against
// its commitment, and a room log fetched after the game against what was seen while playing.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fair/room_log.hpp"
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

    // Asks for the room's log (docs/fair-dice.md); `done` runs on the main thread with its text,
    // or nullopt and why not (no answer within `timeoutSeconds`, a refusal, not seated).
    using LogDone = std::function<void(std::optional<std::string> log, const std::string& why)>;
    void RequestRoomLog(LogDone done, double timeoutSeconds = 10);
    // Whether a room log agrees with what this client was shown while it played: the seed's
    // commitment, its own seat's commitment and secret, and every roll it saw. "" when it does,
    // else the first thing that does not.
    std::string Disagreement(const fair::RoomLog& log) const;
    // The server showed something the scheme does not allow (a seed that does not match its
    // commitment, this seat's commitment or secret changed): raised once, with what.
    ClientEvent<const std::string&> onDiceFault;
    const std::string& diceFault() const { return diceFault_; }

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
    void Witness(const RoomEvent& e);
    void WitnessState(const nlohmann::json& state);
    void DiceFault(const std::string& why);
    void LogAnswered(std::uint64_t id, std::optional<std::string> log, const std::string& why);

    std::shared_ptr<Shared> shared_;
    std::string room_, secret_;
    int seat_ = -1;
    std::int64_t version_ = 0;
    std::int64_t nextSeq_ = 1;
    Link link_ = Link::Connecting;
    bool resuming_ = false;
    // What the server showed of the dice (main thread).
    struct SeenRoll {
        int seat = 0, face = 0;
        std::string by, link;
    };
    struct Seen {
        std::string seedCommitment;
        std::string commitment, secret;  // this seat's own, as drawn here
        std::map<std::int64_t, SeenRoll> rolls;  // by n
    } seen_;
    std::string diceFault_;
    std::map<std::uint64_t, LogDone> logWaits_;
    std::uint64_t nextLogWait_ = 1;
};

}  // namespace ludo::online
