#pragma once
// Where a room's dice come from: the committed scheme of docs/fair-dice.md. A room's FaceSource
// gives its seed, 32 bytes from the system's random source, kept before the room publishes its
// commitment so that a restarted server deals on with the same seed; the room's fair::Dealer then
// rolls every die of the game from that seed, the seats' revealed secrets and their links, through
// the rules core. The seed is never logged and leaves the server only when the game is over.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "fair/crypto.hpp"

namespace ludo::server {

class FaceSource {
public:
    virtual ~FaceSource() = default;
    // A new room's seed, drawn and kept; nullopt with `why` when it cannot be kept (the room is
    // then not opened).
    virtual std::optional<fair::Bytes32> NewSeed(std::string& why) = 0;
    // The seed kept for a room that is restored from its log; nullopt with `why` when it is lost.
    virtual std::optional<fair::Bytes32> KeptSeed(std::string& why) = 0;
    // The game is over and the seed revealed: it need not be kept any longer.
    virtual void Forget() {}
};

// Seeds kept in memory only (a room that is never restored: tests, fuzz targets).
std::unique_ptr<FaceSource> MakeMemoryFaces();
// The seed of room `code` kept in FOLDER/CODE.seed, private to the server's user (mode 0600),
// written through the safe writer.
std::unique_ptr<FaceSource> MakeKeptFaces(std::filesystem::path folder, std::string code);

// The seed key of the servers sharing a room directory: FILE holds 64 hexadecimal digits and is
// readable by its owner alone (mode 0600 or less; never through a link). Nullopt with `why`.
std::optional<fair::Bytes32> ReadSeedKeyFile(const std::filesystem::path& file, std::string& why);

// Makes the face source of a new or reloaded room.
using FaceSourceFactory = std::function<std::unique_ptr<FaceSource>(const std::string& room)>;

}  // namespace ludo::server
