// Random secrets and codes, and SHA-256 (FIPS 180-4) for keeping a seat's secret as a digest.
#include "server/secrets.hpp"

#include <array>
#include <random>

#include "online/clients/game_protocol.hpp"

namespace ludo::server {

namespace {
// One device per thread, because concurrent calls on a shared std::random_device are not
// guaranteed to be free of data races.
std::random_device& Device() {
    thread_local std::random_device device;
    return device;
}

constexpr std::array<std::uint32_t, 64> kK{
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98,
    0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786,
    0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8,
    0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13,
    0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819,
    0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a,
    0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
    0xc67178f2};

// Needs n from 1 to 31, since a shift by 32 would be undefined; the calls here use 2 to 25.
constexpr std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Folds the 64 bytes at p into h in place, so blocks must be passed in message order.
void Block(std::array<std::uint32_t, 8>& h, const unsigned char* p) {
    std::array<std::uint32_t, 64> w{};
    for (int i = 0; i < 16; ++i)
        w[i] = (std::uint32_t{p[4 * i]} << 24) | (std::uint32_t{p[4 * i + 1]} << 16) | (std::uint32_t{p[4 * i + 2]} << 8) |
               std::uint32_t{p[4 * i + 3]};
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // The bindings name a copy of h, which leaves the incoming state intact for the additions
    // after the rounds.
    auto [a, b, c, d, e, f, g, hh] = h;
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t t1 = hh + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kK[i] + w[i];
        const std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        hh = g; g = f; f = e; e = d + t1; d = c; c = b; b = a; a = t1 + t2;
    }
    h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += hh;
}
}  // namespace

std::uint64_t RandomWord() {
    return (std::uint64_t{Device()()} << 32) | Device()();
}

// Two digits a byte, high half first: 0x3f gives "3f". Zero or a negative count gives an empty
// text.
std::string RandomHex(int bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        const unsigned v = Device()() & 0xFFu;
        out += kHex[v >> 4];
        out += kHex[v & 15];
    }
    return out;
}

std::string RandomRoomCode() {
    const auto& alphabet = online::kRoomCodeAlphabet;
    // Both bounds are inclusive, hence the minus one; the distribution also avoids the bias a
    // plain remainder could bring.
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string code;
    for (int i = 0; i < online::kRoomCodeLength; ++i) code += alphabet[pick(Device())];
    return code;
}

std::string Sha256Hex(std::string_view text) {
    std::array<std::uint32_t, 8> h{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::string m(text);
    const std::uint64_t bits = static_cast<std::uint64_t>(text.size()) * 8;
    // Padding: the 0x80 byte, zeros up to 56 modulo 64, then the bit count in 8 bytes, high byte
    // first. A text of 55 bytes still fits one block (55 + 1 + 8 = 64); one of 56 runs on to 120 +
    // 8 = 128, two blocks.
    m += static_cast<char>(0x80);
    while (m.size() % 64 != 56) m += '\0';
    for (int i = 7; i >= 0; --i) m += static_cast<char>((bits >> (8 * i)) & 0xFF);
    for (std::size_t i = 0; i < m.size(); i += 64) Block(h, reinterpret_cast<const unsigned char*>(m.data() + i));
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    // Taking each word from its top four bits down keeps leading zeros, so the digest is always 64
    // characters.
    for (std::uint32_t v : h)
        for (int s = 28; s >= 0; s -= 4) out += kHex[(v >> s) & 15];
    return out;
}

bool SameSecret(std::string_view a, std::string_view b) {
    // The loop indexes b by a's length, so unequal lengths must be turned away first.
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // Differences gather in diff with no early exit, which keeps the time independent of where
    // they are.
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace ludo::server
