/*
 * Supplies hashing, random bytes and hexadecimal text to the dice code. The first hash or
 * availability check loads libcrypto at run time and keeps the outcome, good or bad, in one static
 * record that later calls only read. CryptoAvailable reports that outcome without throwing, while
 * the hash functions go through Require, which throws. Random bytes and the hexadecimal functions
 * do not need the library.
 */
#include "fair/crypto.hpp"

#include <dlfcn.h>
#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace ludo::fair {

namespace {

// The three libcrypto functions the dice need, with their C signatures (OpenSSL 3, <openssl/sha.h>
// and <openssl/hmac.h>). The one-shot forms are part of OpenSSL's stable interface.
using Sha256Fn = unsigned char*(const unsigned char* d, size_t n, unsigned char* md);
using EvpSha256Fn = const void*();
using HmacFn = unsigned char*(const void* evp_md, const void* key, int key_len, const unsigned char* d, size_t n,
                              unsigned char* md, unsigned int* md_len);

// Once loading is done, either all three pointers are set and error is empty, or all are null and
// error says why, so testing sha256 alone is enough.
struct Libcrypto {
    Sha256Fn* sha256 = nullptr;
    EvpSha256Fn* evpSha256 = nullptr;
    HmacFn* hmac = nullptr;
    std::string error;
};

const Libcrypto& Loaded() {
    // A local static is initialised once, even with several threads calling. A failure is kept
    // too, so loading is not tried again.
    static const Libcrypto lib = [] {
        Libcrypto l;
        // Debian's runtime package names the library by its ABI; the development link as a fallback.
        for (const char* name : {"libcrypto.so.3", "libcrypto.so"}) {
            // Kept for the life of the process.
            void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                const char* why = dlerror();
                l.error += (l.error.empty() ? "" : "; ") + std::string(why ? why : name);
                continue;
            }
            l.sha256 = reinterpret_cast<Sha256Fn*>(dlsym(handle, "SHA256"));
            l.evpSha256 = reinterpret_cast<EvpSha256Fn*>(dlsym(handle, "EVP_sha256"));
            l.hmac = reinterpret_cast<HmacFn*>(dlsym(handle, "HMAC"));
            if (l.sha256 && l.evpSha256 && l.hmac) {
                l.error.clear();
                return l;
            }
            l.sha256 = nullptr, l.evpSha256 = nullptr, l.hmac = nullptr;
            l.error += (l.error.empty() ? "" : "; ") + std::string(name) + " lacks SHA256, EVP_sha256 or HMAC";
        }
        l.error = "OpenSSL's libcrypto could not be loaded: " + l.error;
        return l;
    }();
    return lib;
}

const Libcrypto& Require() {
    const Libcrypto& l = Loaded();
    if (!l.sha256) throw std::runtime_error(l.error);
    return l;
}

}  // namespace

bool CryptoAvailable(std::string* why) {
    const Libcrypto& l = Loaded();
    // On success this empties the caller's string, as error is then empty.
    if (why) *why = l.error;
    return l.sha256 != nullptr;
}

Bytes32 Sha256(ByteView data) {
    Bytes32 out{};
    Require().sha256(data.data(), data.size(), out.data());
    return out;
}

Bytes32 HmacSha256(ByteView key, ByteView data) {
    const Libcrypto& l = Require();
    Bytes32 out{};
    unsigned int length = 0;
    // HMAC returns null on failure; the length check makes sure that all 32 bytes of out were
    // written.
    if (!l.hmac(l.evpSha256(), key.data(), static_cast<int>(key.size()), data.data(), data.size(), out.data(),
                &length) ||
        length != out.size())
        throw std::runtime_error("HMAC-SHA256 failed");
    return out;
}

Bytes32 SystemRandom32() {
    Bytes32 out{};
    size_t got = 0;
    while (got < out.size()) {
        // getrandom may give fewer bytes than asked or be interrupted by a signal, so the loop
        // carries on from got until all 32 are filled.
        const ssize_t n = getrandom(out.data() + got, out.size() - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("the system's random source failed: ") + std::strerror(errno));
        }
        got += static_cast<size_t>(n);
    }
    return out;
}

std::string Hex(ByteView bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

bool FromHex(std::string_view text, Bytes32& out) {
    if (text.size() != out.size() * 2) return false;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // Filled aside, so that out stays as it was when a digit is bad.
    Bytes32 bytes{};
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int hi = digit(text[2 * i]), lo = digit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        // The first digit is the high half: 3C is 3 << 4 | 12, which is 60.
        bytes[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    out = bytes;
    return true;
}

}  // namespace ludo::fair
