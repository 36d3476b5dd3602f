// The scheme's bytes: the published test vectors, held against a second, deliberately plain
// implementation written from docs/fair-dice.md (OpenSSL's one-shot calls on byte strings glued
// together), and the server's side of commitments, reveals and links.
#include <gtest/gtest.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/stats.hpp"
#include "fair/scheme.hpp"
#include "logged_game.hpp"

namespace ludo::test {
namespace {

using fair::Bytes32;
using Bytes = std::vector<std::uint8_t>;

// ---- The plain implementation -------------------------------------------------------------
namespace plain {

Bytes Of(const Bytes32& b) { return Bytes(b.begin(), b.end()); }
Bytes U8(int v) { return Bytes{static_cast<std::uint8_t>(v)}; }
// Most significant byte first, whatever the machine's own order: 0x01020304 becomes 01 02 03 04,
// and round 1 becomes 00 00 00 01.
Bytes U32BigEndian(std::uint32_t v) {
    return Bytes{static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                 static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
std::string HexOf(const Bytes& b) {
    std::string out;
    char two[3];
    // Two digits and the closing zero fill the three chars exactly. The comma keeps the append
    // inside the loop, so each byte is formatted and added before the next one overwrites the
    // buffer.
    for (std::uint8_t x : b) std::snprintf(two, sizeof two, "%02x", x), out += two;
    return out;
}
Bytes Sha(const Bytes& m) {
    Bytes out(32);
    SHA256(m.data(), m.size(), out.data());
    return out;
}
Bytes Hmac(const Bytes& key, const Bytes& m) {
    Bytes out(32);
    unsigned len = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), m.data(), m.size(), out.data(), &len);
    return out;
}
// One byte for the room's length, the room, one byte for the seat, then the secret: 6 + 1 + 32
// bytes after the length byte for "K7WQ3M". The length marks where the room ends and the seat
// begins.
Bytes Commit(const std::string& room, int seat, const Bytes32& secret) {
    return Sha(Cat({U8(static_cast<int>(room.size())), Bytes(room.begin(), room.end()), U8(seat), Of(secret)}));
}
// Hashes the chain seed length - j times, so link `length` is the seed itself and link 0 is the
// chain end. With 4 links, link 1 takes three hashes and one more gives link 0, which is why a
// later link proves itself against the one before.
Bytes Link(const Bytes32& chainSeed, int length, int j) {
    Bytes x = Of(chainSeed);
    for (int i = length; i > j; --i) x = Sha(x);
    return x;
}
// Every number roll n's stream gives for draws of 1..m, in order, `count` of them.
std::vector<int> Draws(const Bytes32& seed, const Bytes& key, std::uint32_t n, const Bytes& link,
                       const std::vector<int>& ranges) {
    std::vector<int> out;
    Bytes all;
    // Makes 128 blocks of 32 bytes up front instead of one at a time as draws need them. The round
    // number is the only part of the message that changes between blocks. An empty link adds no
    // bytes, which is how a roll without a link is written.
    for (std::uint32_t round = 0; all.size() < 4096; ++round) {
        const Bytes block = Hmac(Of(seed), Cat({key, U32BigEndian(n), U32BigEndian(round), link}));
        all.insert(all.end(), block.begin(), block.end());
    }
    // One position runs through all the draws, so a draw of 1..5 after a draw of 1..6 goes on from
    // the next unused byte. Bytes that would favour the low numbers are skipped: for m = 6, 256 %
    // 6 is 4, so 252 to 255 are passed over; for m = 5 only 255 is.
    size_t at = 0;
    for (int m : ranges) {
        while (all[at] >= 256 - 256 % m) ++at;
        out.push_back(all[at++] % m + 1);
    }
    return out;
}

}  // namespace plain

// Lets the table below print the scheme's values with fair::Hex, while the plain column uses its
// own hex printer.
std::string HexOf(const Bytes32& b) { return fair::Hex(b); }

// The vectors of docs/fair-dice.md: seed 00 01 .. 1f, room "K7WQ3M", seat 0's secret 40 .. 5f,
// seat 2's secret 80 .. 9f, chains of 4 links from seeds c0 .. df and e0 .. ff.
struct Vectors {
    // Members are initialised in the order they are declared, so the secrets have to stay above
    // the seats and the key that are built from them.
    Bytes32 seed = Pattern(0x00), secret0 = Pattern(0x40), secret2 = Pattern(0x80);
    fair::SeatDice seat0{secret0, Pattern(0xC0), 4}, seat2{secret2, Pattern(0xE0), 4};
    // Seat 2 is given first on purpose. The expected hash has seat 0 first, so the vector also
    // shows that the order of the list does not change the key.
    Bytes32 key = fair::CombinedKey({{2, secret2}, {0, secret0}});
};

// The plain column spells out each message. A key hashes the number of seats, then a seat byte and
// a secret for each seat in rising order: 1 + 2 * 33 = 67 bytes for two seats, and a single zero
// byte for none.
TEST(FairDiceScheme, PublishedVectorsMatchThePlainImplementation) {
    const Vectors t;
    struct Case {
        const char* what;
        std::string scheme, plain, published;
    } cases[] = {
        {"seed commitment", HexOf(fair::SeedCommitment(t.seed)), plain::HexOf(plain::Sha(plain::Of(t.seed))),
         "630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd"},
        {"seat 0's commitment", HexOf(t.seat0.Commitment("K7WQ3M", 0)), plain::HexOf(plain::Commit("K7WQ3M", 0, t.secret0)),
         "2ea17e2a0ca8777aa60c8002f4cf4af4054c4e5c27e3d3d804eb251f003d23c7"},
        {"seat 2's commitment", HexOf(t.seat2.Commitment("K7WQ3M", 2)), plain::HexOf(plain::Commit("K7WQ3M", 2, t.secret2)),
         "e92c72be9712ed16708e8d2a26650ddac3ceca16db8eaaba2f1dc3e7538b4dfe"},
        {"key of seats 0 and 2", HexOf(t.key),
         plain::HexOf(plain::Sha(plain::Cat({plain::U8(2), plain::U8(0), plain::Of(t.secret0), plain::U8(2),
                                             plain::Of(t.secret2)}))),
         "bb660185a347993c3e62b1961a81b17e20c1b9bf4325c0a6b48ac83f68973805"},
        {"key of seat 0 alone", HexOf(fair::CombinedKey({{0, t.secret0}})),
         plain::HexOf(plain::Sha(plain::Cat({plain::U8(1), plain::U8(0), plain::Of(t.secret0)}))),
         "01978823046415cf5d55a39ec8e9f8e7d7e756f896ba3c969bb32148b174a5da"},
        {"key of no seat", HexOf(fair::CombinedKey({})), plain::HexOf(plain::Sha(plain::U8(0))),
         "6e340b9cffb37a989ca544e6bb780a2c78901d3fb33738768511a30617afa01d"},
        {"seat 0's chain end", HexOf(t.seat0.ChainEnd()), plain::HexOf(plain::Link(Pattern(0xC0), 4, 0)),
         "85cfb7bdac75ced04579866898fc2ada7f8d8e890a84aba515e5c437c5aa0403"},
        {"seat 0's link 1", HexOf(t.seat0.Link(1)), plain::HexOf(plain::Link(Pattern(0xC0), 4, 1)),
         "56256ef89a72e0e9f209ad8bd500f28f3327a588388d4459c1cceb28aae155e4"},
        {"seat 2's chain end", HexOf(t.seat2.ChainEnd()), plain::HexOf(plain::Link(Pattern(0xE0), 4, 0)),
         "204d3946e7cff013cdcaf034f9ed73e2c6fc2ce2344cd6d2c2e64f6ed8c66f97"},
        {"block 0 of roll 0 with seat 0's link 1",
         HexOf(fair::HmacSha256(t.seed, plain::Cat({plain::Of(t.key), plain::U32BigEndian(0), plain::U32BigEndian(0),
                                                    plain::Of(t.seat0.Link(1))}))),
         plain::HexOf(plain::Hmac(plain::Of(t.seed), plain::Cat({plain::Of(t.key), plain::U32BigEndian(0),
                                                                 plain::U32BigEndian(0), plain::Of(t.seat0.Link(1))}))),
         "923baac63bb4fd27affc943426def0f8e428884569b9249f326d26172e176687"},
    };
    // Both implementations are held against the published text, not against each other, so a
    // failure shows which of them moved and a mistake made in both still fails.
    for (const Case& c : cases) {
        EXPECT_EQ(c.scheme, c.published) << c.what;
        EXPECT_EQ(c.plain, c.published) << c.what;
    }
}

TEST(FairDiceScheme, FacesOfThePublishedRollsMatchThePlainImplementation) {
    const Vectors t;
    // Rolls 0..15 without a link (bot rolls); roll 14's first byte is fd, above 251, so its face
    // comes from the second byte (a5: 165 % 6 + 1 = 4).
    const int published[16] = {3, 2, 3, 5, 6, 2, 6, 3, 2, 6, 2, 2, 6, 3, 4, 4};
    // A new stream for each roll number: only n differs between these streams, and each face is
    // the first draw of its own stream.
    for (std::uint32_t n = 0; n < 16; ++n) {
        fair::FaceStream stream(t.seed, t.key, n, nullptr);
        EXPECT_EQ(stream.Draw(1, 6), published[n]) << "roll " << n;
        EXPECT_EQ(plain::Draws(t.seed, plain::Of(t.key), n, {}, {6})[0], published[n]) << "roll " << n;
    }
    // Link gives a reference into seat0's chain, so the pointer stays good as long as t does.
    fair::FaceStream linked(t.seed, t.key, 0, &t.seat0.Link(1));
    EXPECT_EQ(linked.Draw(1, 6), 3);  // block 92 3b ..: 146 % 6 + 1
}

TEST(FairDiceScheme, LongStreamsAcrossRoundsAndRangesMatchThePlainImplementation) {
    const Vectors t;
    // 200 draws run through seven blocks and more; the 1..5 draws are a third six's.
    std::vector<int> ranges;
    // Every third draw is from 1..5, so the limit for skipped bytes changes between 252 and 255 in
    // the middle of a block. Both sides must skip the same bytes or all later numbers shift.
    for (int i = 0; i < 200; ++i) ranges.push_back(i % 3 == 2 ? 5 : 6);
    // The largest roll number fills all four bytes of the counter, and the small ones leave the
    // upper bytes zero.
    for (std::uint32_t n : {0u, 1u, 77u, 0xFFFFFFFFu})
        for (bool withLink : {false, true}) {
            const Bytes32& link = t.seat2.Link(3);
            fair::FaceStream stream(t.seed, t.key, n, withLink ? &link : nullptr);
            std::vector<int> got;
            for (int m : ranges) got.push_back(stream.Draw(1, m));
            // Each draw uses at least one byte, and 200 bytes do not fit in six blocks of 32
            // (192), so a seventh is needed even if no byte is skipped.
            EXPECT_GE(stream.Rounds(), 7u);
            EXPECT_EQ(got, plain::Draws(t.seed, plain::Of(t.key), n, withLink ? plain::Of(link) : Bytes{}, ranges))
                << "roll " << n << (withLink ? " with a link" : "");
        }
}

TEST(FairDiceScheme, TheRoomCodeSeatAndSecretEachChangeTheCommitment) {
    const Vectors t;
    // Each comparison below changes just one of the three inputs, so a commitment that left one
    // out would equal the base and fail here.
    const Bytes32 base = fair::ClientCommitment("K7WQ3M", 0, t.secret0);
    EXPECT_NE(fair::ClientCommitment("K7WQ3N", 0, t.secret0), base);
    EXPECT_NE(fair::ClientCommitment("K7WQ3M", 1, t.secret0), base);
    EXPECT_NE(fair::ClientCommitment("K7WQ3M", 0, t.secret2), base);
    // Input that has no valid meaning throws instead of giving a hash: an empty room, a seat past
    // 3, and one seat listed twice in a key.
    EXPECT_THROW(fair::ClientCommitment("", 0, t.secret0), std::invalid_argument);
    EXPECT_THROW(fair::ClientCommitment("K7WQ3M", 4, t.secret0), std::invalid_argument);
    EXPECT_THROW(fair::CombinedKey({{1, t.secret0}, {1, t.secret2}}), std::invalid_argument);
}

TEST(FairDiceScheme, AChainGivesEachLinkOnceAndEveryLinkFollowsTheOneBefore) {
    fair::SeatDice dice(Pattern(1), Pattern(2), 3);
    // The chain end is the value a seat commits to, so it stands as the last link before any has
    // been given.
    Bytes32 last = dice.ChainEnd();
    for (int j = 1; j <= 3; ++j) {
        const auto link = dice.NextLink();
        ASSERT_TRUE(link);
        EXPECT_TRUE(fair::Follows(*link, last)) << "link " << j;
        // The order of the arguments matters: the newer link comes first and hashes to the older
        // one. The other way round must not hold, or an old link could pass for a new one.
        EXPECT_FALSE(fair::Follows(last, *link)) << "link " << j;
        last = *link;
    }
    // A chain of 3 gives three links, and the fourth call returns nothing instead of starting
    // over.
    EXPECT_FALSE(dice.NextLink());
    EXPECT_EQ(dice.LinksLeft(), 0);
    // A game that restarts rebuilds the chain from what it kept and goes on after the server's last link.
    fair::SeatDice again(dice.Secret(), dice.ChainSeed(), dice.Links());
    // ContinueAfter finds the given link in the chain and makes the one after it next. It can also
    // move back: after link 1 the next is link 2, and after the chain end it is link 1 again. A
    // value outside the chain is refused.
    ASSERT_TRUE(again.ContinueAfter(dice.Link(1)));
    EXPECT_EQ(again.NextLink(), dice.Link(2));
    ASSERT_TRUE(again.ContinueAfter(dice.ChainEnd()));
    EXPECT_EQ(again.NextLink(), dice.Link(1));
    EXPECT_FALSE(again.ContinueAfter(Pattern(9)));
    // Drawn from the system: two seats never share a secret or a chain.
    fair::SeatDice a, b;
    EXPECT_NE(a.Secret(), b.Secret());
    EXPECT_NE(a.ChainEnd(), b.ChainEnd());
    EXPECT_EQ(a.LinksLeft(), fair::kDefaultChainLinks);
}

// ---- The server's side --------------------------------------------------------------------

struct DealerFixture : ::testing::Test {
    // GoogleTest builds a new fixture for each test, so every test starts with an open key, unused
    // chains and a new game.
    fair::Dealer dealer{"K7WQ3M", 4, Pattern(0)};
    fair::SeatDice seat0{Pattern(0x40), Pattern(0xC0), 8}, seat2{Pattern(0x80), Pattern(0xE0), 8};
    // Dealer::Roll takes no seat and rolls for the one whose turn it is, so tests that roll for
    // seats 1 or 2 set state.turn themselves.
    rules::State state = rules::NewGame(*ShippedBoard(4), 4);
    // Seats 1 and 3 stay without a commitment, for the tests that need a seat with no chain. A
    // failed ASSERT here leaves only this helper, not the test that called it.
    void CommitBoth() {
        ASSERT_EQ(dealer.Commit(0, seat0.Commitment("K7WQ3M", 0), seat0.ChainEnd()), "");
        ASSERT_EQ(dealer.Commit(2, seat2.Commitment("K7WQ3M", 2), seat2.ChainEnd()), "");
    }
};

TEST_F(DealerFixture, ASeatWhoseRevealDoesNotMatchItsCommitmentIsRefusedAndLeftOutOfTheKey) {
    CommitBoth();
    EXPECT_EQ(dealer.RevealSecret(2, seat0.Secret()), "the secret does not match the seat's commitment");
    EXPECT_EQ(dealer.RevealSecret(0, seat0.Secret()), "");
    // Seat 2 has committed, and a refused reveal does not count as one. Seats that never committed
    // are not waited for.
    EXPECT_FALSE(dealer.AllRevealed());
    EXPECT_FALSE(dealer.Revealed(2));
    dealer.CloseKey();
    EXPECT_EQ(dealer.KeySeats(), std::vector<int>{0});
    EXPECT_EQ(dealer.Key(), fair::CombinedKey({{0, seat0.Secret()}}));
    // Once fixed, the key takes nobody else: there is no second chance to steer it.
    EXPECT_EQ(dealer.RevealSecret(2, seat2.Secret()), "the dice key is already fixed");
    // Seat 1 had not committed before, so the refusal comes from the closed key and not from a
    // second commitment.
    EXPECT_EQ(dealer.Commit(1, Pattern(9), Pattern(9)), "the dice key is already fixed");
}

TEST_F(DealerFixture, ASeatThatWithholdsItsRevealStillRollsWithItsChain) {
    CommitBoth();
    ASSERT_EQ(dealer.RevealSecret(0, seat0.Secret()), "");
    dealer.CloseKey();
    EXPECT_EQ(dealer.KeySeats(), std::vector<int>{0});
    state.turn = 2;
    // The secret and the chain are separate: leaving the secret out of the key does not take away
    // the links, which are checked against the chain end given with the commitment.
    const Bytes32 link = *seat2.NextLink();
    const auto dealt = dealer.Roll(state, fair::RollBy::Seat, &link);
    EXPECT_EQ(dealt.why, "");
    fair::FaceStream expected(Pattern(0), dealer.Key(), 0, &link);
    // Compares the drawn number, not the face, because the rules may change the face while the
    // pieces are at home.
    EXPECT_EQ(dealt.roll.drawn, expected.Draw(1, 6));
}

TEST_F(DealerFixture, RollsAreRefusedUntilTheKeyIsFixedAndWithoutTheRightLink) {
    CommitBoth();
    // Both links are taken before any roll, so the second can be offered too early. Its hash is
    // the first link and not the chain end, so the dealer turns it down.
    const Bytes32 first = *seat0.NextLink(), second = *seat0.NextLink();
    EXPECT_EQ(dealer.Roll(state, fair::RollBy::Seat, &first).why, "the dice key is not fixed yet");
    ASSERT_EQ(dealer.RevealSecret(0, seat0.Secret()), "");
    ASSERT_EQ(dealer.RevealSecret(2, seat2.Secret()), "");
    EXPECT_TRUE(dealer.AllRevealed());
    dealer.CloseKey();
    // A refused roll must leave no trace. The state stays equal to this copy and the count stays
    // 0, because the roll number goes into the stream and a number used up by a refusal would
    // change the later dice.
    const rules::State before = state;
    struct Case {
        fair::RollBy by;
        const Bytes32* link;
        const char* why;
    } refused[] = {
        {fair::RollBy::Seat, nullptr, "a roll of the seat's own needs the next link of its chain"},
        {fair::RollBy::Seat, &second, "the link does not follow the seat's last link"},
        {fair::RollBy::Timer, &first, "a roll by the server carries no link"},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(dealer.Roll(state, c.by, c.link).why, c.why);
        EXPECT_EQ(state, before) << c.why;
        EXPECT_EQ(dealer.RollsDealt(), 0u) << c.why;
    }
    // The first link was offered twice above and refused both times, and it still works: a refusal
    // does not use up a link.
    EXPECT_EQ(dealer.Roll(state, fair::RollBy::Seat, &first).why, "");
    // A seat that never committed has no chain to roll with, and rolls without a link.
    state.turn = 1;
    EXPECT_EQ(dealer.Roll(state, fair::RollBy::Seat, &second).why, "the seat has no hash chain");
    // Seat 0's roll was number 0 and the refusal just above took no number, so this roll is number
    // 1.
    EXPECT_EQ(dealer.Roll(state, fair::RollBy::Seat, nullptr).n, 1u);
}

TEST_F(DealerFixture, TheRulesCoreTurnsTheDrawnNumberIntoTheFace) {
    // Every piece at home: whatever is drawn, the core makes it a six; the stream is the draw.
    CommitBoth();
    // No secret has been revealed. The key can be closed all the same, and the committed chain
    // still gives the link for the roll.
    dealer.CloseKey();
    const Bytes32 link = *seat0.NextLink();
    const auto dealt = dealer.Roll(state, fair::RollBy::Seat, &link);
    fair::FaceStream stream(Pattern(0), dealer.Key(), 0, &link);
    EXPECT_EQ(dealt.roll.drawn, stream.Draw(1, 6));
    EXPECT_EQ(dealt.roll.face, 6);
}

TEST_F(DealerFixture, AThirdSixBecomesTheStreamsNextNumberFromOneToFive) {
    CommitBoth();
    dealer.CloseKey();
    // A seat on the board after two sixes: the first roll whose stream draws a six.
    state.Place(1, 0, 10);
    state.turn = 1;
    std::uint32_t n = 0;
    // Looks ahead at what roll n will draw and deals it only if it is not a six. n has to rise
    // with each roll dealt, so that it stays the number of the dealer's next roll.
    while (fair::FaceStream(Pattern(0), dealer.Key(), n, nullptr).Draw(1, 6) != 6) {
        ASSERT_EQ(dealer.Roll(state, fair::RollBy::Bot, nullptr).why, "");
        // Puts back the turn and the count of sixes, so whatever the roll did to them does not
        // carry over into the next one.
        state.turn = 1, state.sixes = 0, ++n;
    }
    // Set only now, so that the six found by the loop is the third in a row.
    state.sixes = 2;
    const auto dealt = dealer.Roll(state, fair::RollBy::Bot, nullptr);
    fair::FaceStream stream(Pattern(0), dealer.Key(), n, nullptr);
    // One stream gives both numbers, and the order counts: the first draw is the six, and the
    // second goes on from the next byte with the range 1..5.
    EXPECT_EQ(dealt.roll.drawn, stream.Draw(1, 6));
    EXPECT_EQ(dealt.roll.face, stream.Draw(1, 5));
    EXPECT_NE(dealt.roll.face, 6);
}

// Pearson's test over the numbers drawn in 100,000 rolls of whole games, dealt as the server deals
// them and each checked from its log. The seeds are fixed, so the figure is the same every run;
// printed for the record.
TEST(FairDiceScheme, NumbersDrawnInAHundredThousandDealtRollsAreUniform) {
    std::array<long long, 6> counts{};
    long long rolls = 0;
    // The game's number is its seed. Whole games are played until the total reaches the target, so
    // the last one may go past it, and the check below is "at least".
    for (int game = 1; rolls < 100'000; ++game) {
        LoggedGameOptions o;
        o.seed = game;
        const fair::CheckResult r = Check(PlayLoggedGame(o).log);
        ASSERT_TRUE(r.ok) << "game " << game << ": " << r.Summary();
        // Counts the numbers drawn, not the faces. The rules turn some draws into other faces,
        // such as the six when all pieces are at home, so the faces would not be uniform even with
        // fair dice.
        for (size_t f = 0; f < counts.size(); ++f) counts[f] += r.drawn[f];
        rolls += r.rolls;
    }
    const engine::FairDieTest test = engine::TestFairDie(counts);
    std::printf("%lld rolls: chi-square %.3f with 5 degrees of freedom, p = %.4f\n", test.rolls, test.chiSquare, test.p);
    EXPECT_GE(test.rolls, 100'000);
    // With 100,000 rolls each number is expected about 16,667 times. The test fails only when
    // counts this uneven would come up in at most one of a thousand runs with a fair die.
    EXPECT_GT(test.p, 0.001);
}

}  // namespace
}  // namespace ludo::test
