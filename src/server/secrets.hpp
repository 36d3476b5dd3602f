#pragma once
// Secrets of the game server: random seat secrets and room codes from the operating system's
// random numbers, and the SHA-256 digest under which a seat's secret is kept (never the secret).
#include <cstdint>
#include <string>
#include <string_view>

namespace ludo::server {

// `bytes` random bytes as lower-case hex.
std::string RandomHex(int bytes);
// A random room code of the code alphabet.
std::string RandomRoomCode();
std::uint64_t RandomWord();
// The SHA-256 digest of `text` as lower-case hex.
std::string Sha256Hex(std::string_view text);
// Whether two texts are equal, in a time that does not depend on where they differ.
bool SameSecret(std::string_view a, std::string_view b);

}  // namespace ludo::server
