// A room's sealed seed as a server reads it back from Redis, and a seed key as its file holds it:
// any bytes. A text opens only to what was sealed under the key for the same room, and a key that
// reads is the one its digits say; nothing else opens or reads.
// max_len: 512 (a sealed seed is 195 characters, a key file at most 128 bytes are read)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fair/seal.hpp"

namespace fair = ludo::fair;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fair::Bytes32 key = [] {
        fair::Bytes32 k{};
        for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<std::uint8_t>(3 * i + 1);
        return k;
    }();
    static const std::string room = "ludo:{K7MX2P}:seed";
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    if (auto k = fair::ParseSealKey(text, why)) {
        std::string_view digits = text;
        while (!digits.empty() && (digits.back() == '\n' || digits.back() == '\r')) digits.remove_suffix(1);
        std::string lower(digits);
        for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
        if (fair::Hex(*k) != lower) std::abort();
    } else if (why.empty()) {
        std::abort();
    }
    if (auto opened = fair::Unseal(key, room, text, why)) {
        // Only a sealed text of 195 characters opens; sealed again it opens to the same seed.
        if (size != fair::kSealedSize) std::abort();
        if (fair::Unseal(key, room, fair::Seal(key, room, *opened), why) != opened) std::abort();
        if (fair::Unseal(key, "ludo:{QQQQQQ}:seed", text, why)) std::abort();
    } else if (why.empty()) {
        std::abort();
    }
    return 0;
}
