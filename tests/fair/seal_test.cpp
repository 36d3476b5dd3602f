// A sealed seed: a text built by hand from the documented layout opens to its secret, a sealed
// text carries nothing of its secret, and any change, another key or another room keeps it shut.
#include <gtest/gtest.h>
#include <openssl/hmac.h>

#include <string>
#include <vector>

#include "fair/seal.hpp"

namespace ludo::test {
namespace {

using fair::Bytes32;
using Bytes = std::vector<std::uint8_t>;

Bytes32 Filled(std::uint8_t first) {
    Bytes32 b{};
    // Steps of 7 wrap at 256 but do not repeat within 32 bytes: from 200, byte 8 is 200 + 56 =
    // 256, stored as 0. Two different first values differ in every byte.
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(first + 7 * i);
    return b;
}
Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }
Bytes Of(const Bytes32& b) { return Bytes(b.begin(), b.end()); }
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
Bytes Hmac(const Bytes& key, const Bytes& m) {
    Bytes out(32);
    unsigned len = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), m.data(), m.size(), out.data(), &len);
    return out;
}
std::string HexOf(const Bytes& b) { return fair::Hex(fair::ByteView(b.data(), b.size())); }

// The layout of seal.hpp written out plainly, with a nonce of the test's choosing.
std::string PlainSeal(const Bytes32& key, const std::string& context, const Bytes32& nonce, const Bytes32& secret) {
    // Two keys come from the one key under different labels, so the stream and the tag never share
    // a key.
    const Bytes ke = Hmac(Of(key), Text("ludo seal encrypt")), km = Hmac(Of(key), Text("ludo seal authenticate"));
    // A length byte goes before the context, 18 for kRoom, to mark where it ends and the next part
    // begins.
    const Bytes ctx = Cat({Bytes{static_cast<std::uint8_t>(context.size())}, Text(context)});
    const Bytes stream = Hmac(ke, Cat({Of(nonce), ctx}));
    Bytes body(32);
    // The stream is one HMAC of 32 bytes, just as long as the secret. XOR with the same stream
    // turns the body back into the secret.
    for (int i = 0; i < 32; ++i) body[i] = secret[i] ^ stream[i];
    // The tag covers the version, nonce, context and body, so a change to one of them no longer
    // matches it.
    const Bytes tag = Hmac(km, Cat({Text("s1"), Of(nonce), ctx, body}));
    // Three characters and three values of 64 hex digits: 3 + 3 * 64 = 195.
    return "s1:" + HexOf(Of(nonce)) + HexOf(body) + HexOf(tag);
}

const Bytes32 kKey = Filled(1), kSecret = Filled(90);
const std::string kRoom = "ludo:{K7MX2P}:seed";

TEST(Seal, OpensWhatTheLayoutDescribesAndWhatItSealed) {
    std::string why;
    // Opening a text that Seal did not make catches a change of layout that Seal and Unseal might
    // share, which a round trip alone would miss.
    const auto opened = fair::Unseal(kKey, kRoom, PlainSeal(kKey, kRoom, Filled(200), kSecret), why);
    ASSERT_TRUE(opened) << why;
    EXPECT_EQ(*opened, kSecret);

    const std::string a = fair::Seal(kKey, kRoom, kSecret), b = fair::Seal(kKey, kRoom, kSecret);
    EXPECT_EQ(a.size(), fair::kSealedSize);
    EXPECT_NE(a, b) << "each seal has a fresh nonce";
    EXPECT_EQ(a.find(fair::Hex(kSecret)), std::string::npos) << "the secret shows through its seal";
    ASSERT_TRUE(fair::Unseal(kKey, kRoom, a, why)) << why;
    EXPECT_EQ(*fair::Unseal(kKey, kRoom, b, why), kSecret);
}

TEST(Seal, StaysShutToAnotherKeyAnotherRoomAndAnyChange) {
    const std::string good = fair::Seal(kKey, kRoom, kSecret);
    // The new character is another valid hex digit and the length stays the same, so the text
    // still reads as a seal and only its content is wrong.
    auto flipped = [&](std::size_t at) {
        std::string s = good;
        s[at] = s[at] == '0' ? '1' : '0';
        return s;
    };
    struct Case {
        const char* what;
        Bytes32 key;
        std::string room, text;
    };
    // After the 3 characters in front, the nonce takes positions 3 to 66, the body 67 to 130 and
    // the tag the rest, so the flips at 3, 72 and the last position each hit a different part. The
    // other room is as long as kRoom, so only its letters differ.
    const Case cases[] = {
        {"another key", Filled(2), kRoom, good},
        {"another room", kKey, "ludo:{QQQQQQ}:seed", good},
        {"a changed nonce", kKey, kRoom, flipped(3)},
        {"a changed body", kKey, kRoom, flipped(3 + 64 + 5)},
        {"a changed tag", kKey, kRoom, flipped(fair::kSealedSize - 1)},
        {"cut short", kKey, kRoom, good.substr(0, good.size() - 2)},
        {"another version", kKey, kRoom, "s2" + good.substr(2)},
        {"the seed in the clear", kKey, kRoom, fair::Hex(kSecret)},
        {"nothing", kKey, kRoom, ""},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(fair::Unseal(c.key, c.room, c.text, why)) << c.what;
        // A refusal must also give a reason; why is new for each case, so an old message cannot
        // pass for one.
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

TEST(SealKey, IsSixtyFourHexDigitsAndALineEndAtMost) {
    const std::string hex = fair::Hex(kKey);
    struct Case {
        std::string text;
        bool ok;
    };
    // One line end is allowed, as a key read from a text file often has. Four are too many, a
    // space in front is not skipped, and 64 letters g have the right length but are not hex.
    const Case cases[] = {{hex, true},          {hex + "\n", true},       {hex + "\r\n", true},
                          {hex.substr(1), false}, {hex + "00", false},      {" " + hex, false},
                          {"", false},            {hex + "\n\n\n\n", false}, {std::string(64, 'g'), false}};
    for (const Case& c : cases) {
        std::string why;
        const auto key = fair::ParseSealKey(c.text, why);
        EXPECT_EQ(key.has_value(), c.ok) << "'" << c.text << "'";
        // The accepted texts all give the same key, so the line end is dropped and does not become
        // part of it.
        if (key) EXPECT_EQ(*key, kKey);
        else EXPECT_FALSE(why.empty());
    }
}

}  // namespace
}  // namespace ludo::test
