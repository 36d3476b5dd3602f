#pragma once
// SHA-256 and HMAC-SHA256 from the system's OpenSSL (libcrypto), and the system's random source.
// libcrypto is mapped on first use, not linked: a process that never deals or checks online dice
// (the offline game, the simulator, the tools) maps no TLS library at all.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ludo::fair {

using Bytes32 = std::array<std::uint8_t, 32>;
using ByteView = std::span<const std::uint8_t>;

// Whether libcrypto could be loaded; `why` says what went wrong when not.
bool CryptoAvailable(std::string* why = nullptr);

// Both throw std::runtime_error when libcrypto cannot be loaded (CryptoAvailable says why).
Bytes32 Sha256(ByteView data);
Bytes32 HmacSha256(ByteView key, ByteView data);

// 32 bytes from the kernel's random source (getrandom); throws std::runtime_error when it fails.
Bytes32 SystemRandom32();

// Lower-case hexadecimal, two digits a byte.
std::string Hex(ByteView bytes);
// 64 hexadecimal digits (either case) as 32 bytes; false for anything else.
bool FromHex(std::string_view text, Bytes32& out);

}  // namespace ludo::fair
