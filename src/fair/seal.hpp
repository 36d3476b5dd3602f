#pragma once
// A secret of 32 bytes sealed under a key that only its keepers hold, so that it can be stored
// where others can read (a room's dice seed in a cluster's Redis): encrypt-then-MAC, both from
// HMAC-SHA256. From the 32-byte key K:
//
//   Ke = HMAC(K, "ludo seal encrypt"), Km = HMAC(K, "ludo seal authenticate")
//   nonce: 32 fresh bytes from the system's random source
//   body  = secret XOR HMAC(Ke, nonce ‖ u8 length of context ‖ context)
//   tag   = HMAC(Km, "s1" ‖ nonce ‖ u8 length of context ‖ context ‖ body)
//   text  = "s1:" hex(nonce) hex(body) hex(tag)         (3 + 192 characters)
//
// The context names where the sealed text belongs (the room's key), so a sealed seed copied to
// another room does not open there. Opening checks the tag (in constant time) before anything.
#include <optional>
#include <string>
#include <string_view>

#include "fair/crypto.hpp"

namespace ludo::fair {

inline constexpr std::size_t kSealedSize = 3 + 3 * 64;
inline constexpr std::size_t kMaxSealContext = 255;

// Throws std::invalid_argument for a context longer than kMaxSealContext, std::runtime_error when
// libcrypto or the random source fail.
std::string Seal(const Bytes32& key, std::string_view context, const Bytes32& secret);
// The secret, or nullopt with `why` (not a sealed text, sealed under another key or for another
// context, or changed). Reads at most kSealedSize characters of `sealed`.
std::optional<Bytes32> Unseal(const Bytes32& key, std::string_view context, std::string_view sealed, std::string& why);

// A sealing key as its file holds it: 64 hexadecimal digits, a line end allowed after them.
std::optional<Bytes32> ParseSealKey(std::string_view text, std::string& why);

}  // namespace ludo::fair
