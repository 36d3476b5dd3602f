#pragma once
// The game server of `ludo serve`, embeddable: the game's own Host starts one inside itself.
//
//   server::ServerOptions o;  o.host = "127.0.0.1";  o.port = 0;  o.data = folder;
//   std::string why;
//   auto s = server::Server::Start(o, why);   // nullptr (and why) when it cannot listen
//   int port = s->Port();                     // the bound port (o.port 0: a free one)
//   s->Stop();                                // or destroy it
//
// The server runs on threads of its own (an Asio event loop on `threads` threads, each room on one
// strand); Start returns once it listens and has reloaded the open rooms from their logs.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "server/faces.hpp"

namespace ludo::server {

// What a peer may push (docs/online-protocol.md, Limits).
struct Limits {
    std::size_t messageBytes = 4096;
    double messagesPerSecond = 20;      // per connection, refilled continuously
    double messageBurst = 40;
    int droppedBeforeClose = 200;       // rate-limited messages before the connection is closed
    int roomsPerAddress = 8;            // open rooms created from one address
    int wrongCodesPerAddress = 10;      // wrong codes or secrets per address in the window below
    double wrongCodeWindowSeconds = 600;
    double wrongCodeDelaySeconds = 1;   // each wrong code is answered this late
    int spectatorsPerRoom = 32;
};

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 7420;                    // 0: any free port
    std::filesystem::path data;         // the rooms' logs (rooms/CODE.sqlite); created when missing
    // wss:// with this certificate chain and key (PEM files), TLS running in the https module;
    // both empty: ws://.
    std::filesystem::path tlsCert, tlsKey;
    int threads = 0;                    // 0: the machine's cores
    int maxRooms = 10000;
    int turnSeconds = 0;                // the timer of a room whose host did not choose one
    Limits limits;
    double botDelaySeconds = 0.6;       // a bot's pause before it rolls or moves
    double awaySeconds = 30;            // an away seat's turn when the room has no timer
    double idleCloseSeconds = 600;      // a room with nobody connected is closed after this
    FaceSourceFactory faces;            // empty: each room's seed kept in DATA/seeds/ (MakeKeptFaces)
    // Several servers behind one room directory in Redis (src/server/directory.hpp): each room is
    // owned by one server on a lease, its log is a stream in Redis, and a client asking another
    // server for it is sent a "redirect". Empty: this server alone, its rooms' logs under `data`.
    std::string redis;                  // redis://HOST:PORT
    std::string advertise;              // where clients are sent for this server's rooms; empty: Url()
    double leaseSeconds = 3;            // a room's lease, renewed every second by its owner
    // With redis: the key the servers of the directory seal the rooms' seeds with in Redis (the
    // same for all of them; ReadSeedKeyFile reads it from its file). Required there; never logged.
    std::optional<fair::Bytes32> seedKey;
    // One line per event worth an operator's eye; empty: the engine's log.
    std::function<void(std::string_view)> log;
};

class Server {
public:
    static std::unique_ptr<Server> Start(const ServerOptions& options, std::string& why);
    virtual ~Server() = default;
    virtual int Port() const = 0;
    // "ws://HOST:PORT/" (or wss://) as clients write it.
    virtual std::string Url() const = 0;
    // Closes every connection and the listener, writes nothing more, and joins the threads.
    virtual void Stop() = 0;
    virtual int OpenRooms() const = 0;
    virtual int Connections() const = 0;
};

}  // namespace ludo::server
