#pragma once
// Where a game server's rooms live: their logs, and which server owns which room.
//
// In one process (the default) every room is the server's own and its log is a SQLite database on
// its disk (RoomStore). With several servers behind one Redis (`ludo serve --redis`), Redis holds
// the room directory and every room's log:
//
//   PREFIX{CODE}:owner   "FENCE INSTANCE URL" of the server that owns the room, with an expiry (the
//                        lease), renewed by its owner every second; "closed" once the room closed
//   PREFIX{CODE}:fence   the room's lease number, one more at every claim (it never goes down)
//   PREFIX{CODE}:log     a stream, one entry a version (id VERSION-0): "f" the lease number of the
//                        server that appended it, "s" its address, "r" the room's record
//   PREFIX{CODE}:seed    the room's dice seed (docs/fair-dice.md) sealed under the cluster's seed
//                        key (fair/seal.hpp), from before its commitment goes out until the game is
//                        over and the seed revealed, so that the server that takes a room over deals
//                        on with it while nobody who only reads Redis learns a face in advance
//
// The log lives beside the lease in Redis rather than on the owner's disk so that any server can
// rebuild a room whose owner died with its machine, and so that the lease check and the append are
// one atomic step: an append is refused unless the owner key still holds the appender's own lease,
// so two servers can never both append to one room (fencing).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/faces.hpp"
#include "server/redis.hpp"
#include "server/room.hpp"
#include "server/room_store.hpp"

namespace ludo::server {

class RoomHome {
public:
    virtual ~RoomHome() = default;
    virtual bool Prepare(std::string& why) = 0;
    // A new room of this server: its code claimed (unique across every server) and an empty log;
    // nullptr with `why` ("the code is in use" when another room has or had it).
    virtual std::unique_ptr<RoomLog> Create(const std::string& code, std::string& why) = 0;
    // The open rooms this server brings back when it starts.
    virtual std::vector<RoomStore::Saved> LoadOpen(std::vector<std::string>& problems) = 0;
    // The room closed: its log is kept.
    virtual void Archive(const std::string& code) = 0;
    // Where the room's dice seed is kept, for every server that may deal the room's dice.
    virtual std::unique_ptr<FaceSource> Faces(const std::string& code) = 0;

    // Rooms this server does not hold (all "Nowhere" in one process).
    struct Found {
        enum class Where { Nowhere, Elsewhere, Orphan, Unreachable } where = Where::Nowhere;
        std::string url;  // Elsewhere: the owner's advertised address
    };
    virtual Found Locate(const std::string& /*code*/) { return {}; }
    // Claims an orphan room (its owner's lease ran out) with the next lease number and reads its
    // log; nullopt with `why` when another server was quicker, or Redis cannot be reached.
    virtual std::optional<RoomStore::Saved> TakeOver(const std::string& /*code*/, std::string& why) {
        why = "no room directory";
        return std::nullopt;
    }
    // Gives up a room this server claimed but could not rebuild, so that its lease runs out.
    virtual void Release(const std::string& /*code*/) {}
    // Renews the leases of these rooms; answers those this server no longer owns.
    virtual std::vector<std::string> Renew(const std::vector<std::string>& /*codes*/) { return {}; }
    // How often Renew is due (0: never).
    virtual double RenewEvery() const { return 0; }
};

std::unique_ptr<RoomHome> MakeLocalHome(const std::filesystem::path& data);

struct RedisHomeOptions {
    RedisAddress redis;
    std::string advertise;       // the address clients are sent to for this server's rooms
    double leaseSeconds = 3;
    double renewSeconds = 1;
    std::string prefix = "ludo:";
    // The key every server of the directory seals and opens the rooms' seeds with (`ludo serve
    // --seed-key-file`); required. Never logged.
    std::optional<fair::Bytes32> seedKey;
};
// Nullptr with `why` when Redis cannot be reached or no seed key is given.
std::unique_ptr<RoomHome> MakeRedisHome(const RedisHomeOptions& options, std::string& why);

// What a room's stream in Redis holds, for tools and tests.
struct StreamEntry {
    std::int64_t version = 0, fence = 0;
    std::string server, record;
};
// Every entry of the room's log in order; false with `why` when Redis cannot be read or the
// stream is not one entry a version from 1.
bool ReadRoomStream(Redis& redis, const std::string& prefix, const std::string& code, std::vector<StreamEntry>& out,
                    std::string& why);
std::string RoomKey(const std::string& prefix, const std::string& code, const char* part);

}  // namespace ludo::server
