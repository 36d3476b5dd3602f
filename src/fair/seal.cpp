// Sealing a 32-byte secret: HMAC-SHA256 as the keystream and as the tag (seal.hpp).
#include "fair/seal.hpp"

#include <stdexcept>
#include <vector>

namespace ludo::fair {

namespace {

// Part of the tagged bytes as well as the text's prefix. Unseal compares the prefix with its own
// literal "s1:", so the two must change together.
constexpr std::string_view kVersion = "s1";

// Different labels give different keys from the one sealing key, so the keystream and the tag do
// not share a key.
Bytes32 Derive(const Bytes32& key, std::string_view label) {
    return HmacSha256(key, ByteView(reinterpret_cast<const std::uint8_t*>(label.data()), label.size()));
}

void Append(std::vector<std::uint8_t>& out, ByteView bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
void Append(std::vector<std::uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

Bytes32 Keystream(const Bytes32& key, const Bytes32& nonce, std::string_view context) {
    std::vector<std::uint8_t> m;
    Append(m, nonce);
    // The length fits one byte because Seal and Unseal both refuse a context over 255 bytes before
    // they get here.
    m.push_back(static_cast<std::uint8_t>(context.size()));
    Append(m, context);
    return HmacSha256(Derive(key, "ludo seal encrypt"), m);
}

Bytes32 Tag(const Bytes32& key, const Bytes32& nonce, std::string_view context, const Bytes32& body) {
    std::vector<std::uint8_t> m;
    Append(m, kVersion);
    Append(m, nonce);
    m.push_back(static_cast<std::uint8_t>(context.size()));
    Append(m, context);
    Append(m, body);
    return HmacSha256(Derive(key, "ludo seal authenticate"), m);
}

bool SameBytes(const Bytes32& a, const Bytes32& b) {
    // Differences are gathered over all 32 bytes with no early exit, so the time taken does not
    // tell where the first mismatch is.
    std::uint8_t diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<std::uint8_t>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

std::string Seal(const Bytes32& key, std::string_view context, const Bytes32& secret) {
    if (context.size() > kMaxSealContext) throw std::invalid_argument("a seal's context is too long");
    // A fresh nonce for each call gives each sealed text its own keystream; under a repeated one,
    // XORing two bodies would give the XOR of their secrets.
    const Bytes32 nonce = SystemRandom32();
    const Bytes32 stream = Keystream(key, nonce, context);
    Bytes32 body{};
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(secret[i] ^ stream[i]);
    return std::string(kVersion) + ":" + Hex(nonce) + Hex(body) + Hex(Tag(key, nonce, context, body));
}

std::optional<Bytes32> Unseal(const Bytes32& key, std::string_view context, std::string_view sealed, std::string& why) {
    if (context.size() > kMaxSealContext) {
        why = "the seal's context is too long";
        return std::nullopt;
    }
    Bytes32 nonce{}, body{}, tag{};
    // The size is checked first, so the fixed offsets stay inside the text: the prefix is 3
    // characters, then 64 digits each from 3, 67 and 131, ending at 195.
    if (sealed.size() != kSealedSize || sealed.substr(0, 3) != "s1:" || !FromHex(sealed.substr(3, 64), nonce) ||
        !FromHex(sealed.substr(67, 64), body) || !FromHex(sealed.substr(131, 64), tag)) {
        why = "it is not a sealed secret";
        return std::nullopt;
    }
    if (!SameBytes(Tag(key, nonce, context, body), tag)) {
        why = "its seal does not open with this key (another key, another room, or changed)";
        return std::nullopt;
    }
    const Bytes32 stream = Keystream(key, nonce, context);
    Bytes32 secret{};
    for (std::size_t i = 0; i < secret.size(); ++i) secret[i] = static_cast<std::uint8_t>(body[i] ^ stream[i]);
    return secret;
}

std::optional<Bytes32> ParseSealKey(std::string_view text, std::string& why) {
    // 66 is 64 digits plus a two-character line end. Line ends are then stripped from the back
    // only, so other surrounding characters stay and go to FromHex.
    if (text.size() > 66) {
        why = "it holds more than a key";
        return std::nullopt;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    Bytes32 key{};
    if (!FromHex(text, key)) {
        why = "it does not hold a key of 64 hexadecimal digits";
        return std::nullopt;
    }
    return key;
}

}  // namespace ludo::fair
