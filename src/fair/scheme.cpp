/*
 * Turns commitments, revealed secrets and hash-chain links into dice numbers that a server and a
 * checker can both recompute byte for byte. A Dealer takes commitments, reveals and withdrawals
 * until CloseKey, and deals rolls only after it. Each dealt roll builds a fresh FaceStream from
 * the seed, the combined key, the roll count and an optional link, and the rules core draws from
 * it. SeatDice is the client's end, giving out links in the order the Dealer checks them.
 */
#include "fair/scheme.hpp"

#include <algorithm>
#include <stdexcept>

namespace ludo::fair {

namespace {

void PutU32(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v >> 24);
    at[1] = static_cast<std::uint8_t>(v >> 16);
    at[2] = static_cast<std::uint8_t>(v >> 8);
    at[3] = static_cast<std::uint8_t>(v);
}

}  // namespace

Bytes32 SeedCommitment(const Bytes32& seed) { return Sha256(seed); }

Bytes32 ClientCommitment(std::string_view room, int seat, const Bytes32& secret) {
    // These bounds let the length fit its one byte and the whole message its 98 bytes (1 + 64 + 1
    // + 32).
    if (room.empty() || room.size() > kMaxRoomCode) throw std::invalid_argument("a room code of 1 to 64 bytes");
    if (seat < 0 || seat >= rules::kMaxSeats) throw std::invalid_argument("a seat of 0 to 3");
    std::array<std::uint8_t, 1 + kMaxRoomCode + 1 + 32> message{};
    size_t at = 0;
    message[at++] = static_cast<std::uint8_t>(room.size());
    for (char c : room) message[at++] = static_cast<std::uint8_t>(c);
    message[at++] = static_cast<std::uint8_t>(seat);
    for (std::uint8_t b : secret) message[at++] = b;
    return Sha256(ByteView(message.data(), at));
}

Bytes32 CombinedKey(std::vector<Reveal> reveals) {
    std::sort(reveals.begin(), reveals.end(), [](const Reveal& a, const Reveal& b) { return a.seat < b.seat; });
    std::array<std::uint8_t, 1 + rules::kMaxSeats * 33> message{};
    size_t at = 0;
    message[at++] = static_cast<std::uint8_t>(reveals.size());
    for (size_t i = 0; i < reveals.size(); ++i) {
        const Reveal& r = reveals[i];
        if (r.seat < 0 || r.seat >= rules::kMaxSeats) throw std::invalid_argument("a seat of 0 to 3");
        // Sorting has put equal seats side by side. Together with the range check this also bounds
        // the buffer: a fifth reveal must repeat a seat or fall outside 0 to 3, so it throws
        // before its bytes are written.
        if (i > 0 && reveals[i - 1].seat == r.seat) throw std::invalid_argument("a seat revealed twice");
        message[at++] = static_cast<std::uint8_t>(r.seat);
        for (std::uint8_t b : r.secret) message[at++] = b;
    }
    return Sha256(ByteView(message.data(), at));
}

FaceStream::FaceStream(const Bytes32& seed, const Bytes32& key, std::uint32_t n, const Bytes32* link) : seed_(seed) {
    std::copy(key.begin(), key.end(), message_.begin());
    PutU32(message_.data() + 32, n);
    // Bytes 36 to 39 are left for the round number, which NextBlock fills in. Without a link only
    // these 40 bytes are hashed, not a link of zeros.
    messageSize_ = 40;
    if (link) {
        std::copy(link->begin(), link->end(), message_.begin() + 40);
        messageSize_ = 72;
    }
}

// used_ starts at the block's full size, so a roll's first Draw comes here and makes block 0.
// Between blocks of one roll only the round bytes change.
void FaceStream::NextBlock() {
    if (round_ >= kMaxRounds) throw std::runtime_error("no usable byte in 65536 blocks");
    PutU32(message_.data() + 36, round_++);
    block_ = HmacSha256(seed_, ByteView(message_.data(), messageSize_));
    used_ = 0;
}

int FaceStream::Draw(int lo, int hi) {
    const unsigned m = static_cast<unsigned>(hi - lo + 1);
    if (hi < lo || m > 256) throw std::invalid_argument("a draw of 1 to 256 numbers");
    // Bytes at or above the largest multiple of m would make the low numbers likelier: skipped.
    const unsigned limit = 256 - 256 % m;
    for (;;) {
        if (used_ == block_.size()) NextBlock();
        // A skipped byte is used up too, and later draws of the roll go on from the next one, so a
        // checker must ask for the same ranges in the same order. For 1 to 6, byte 253 is passed
        // over and a following 20 gives 1 + 20 % 6 = 3.
        const unsigned b = block_[used_++];
        if (b < limit) return lo + static_cast<int>(b % m);
    }
}

SeatDice::SeatDice(int links) : secret_(SystemRandom32()) { Build(SystemRandom32(), links); }

SeatDice::SeatDice(const Bytes32& secret, const Bytes32& chainSeed, int links) : secret_(secret) {
    Build(chainSeed, links);
}

void SeatDice::Build(const Bytes32& chainSeed, int links) {
    if (links < 1) throw std::invalid_argument("a chain of at least one link");
    chain_.resize(static_cast<size_t>(links) + 1);
    chain_.back() = chainSeed;
    // Filled downwards from the seed, as each link is the hash of the one above. With 2 links,
    // chain_[2] is the seed, chain_[1] its hash and chain_[0] the hash of that.
    for (int j = links; j > 0; --j) chain_[static_cast<size_t>(j) - 1] = PreviousLink(chain_[static_cast<size_t>(j)]);
}

std::optional<Bytes32> SeatDice::NextLink() {
    if (LinksLeft() <= 0) return std::nullopt;
    // Counts up before reading, so a fresh chain starts with link 1; link 0 was already given as
    // the chain's end.
    return chain_[static_cast<size_t>(++used_)];
}

bool SeatDice::ContinueAfter(const Bytes32& lastLink) {
    for (size_t j = 0; j < chain_.size(); ++j)
        if (chain_[j] == lastLink) {
            // The following NextLink then gives link j + 1. When nothing matches, the count stays
            // as it was.
            used_ = static_cast<int>(j);
            return true;
        }
    return false;
}

const char* RollByName(RollBy by) {
    switch (by) {
        case RollBy::Seat: return "seat";
        case RollBy::Bot: return "bot";
        case RollBy::Timer: return "timer";
    }
    return "seat";
}

std::optional<RollBy> RollByFromName(std::string_view name) {
    for (RollBy by : {RollBy::Seat, RollBy::Bot, RollBy::Timer})
        if (name == RollByName(by)) return by;
    return std::nullopt;
}

Dealer::Dealer(std::string room, int seats, const Bytes32& seed) : room_(std::move(room)), seats_(seats), seed_(seed) {
    if (room_.empty() || room_.size() > kMaxRoomCode) throw std::invalid_argument("a room code of 1 to 64 bytes");
    if (seats < 2 || seats > rules::kMaxSeats) throw std::invalid_argument("2 to 4 seats");
    // Found out now rather than half-way through a roll.
    std::string why;
    if (!CryptoAvailable(&why)) throw std::runtime_error(why);
}

std::string Dealer::Commit(int seat, const Bytes32& commitment, const Bytes32& chainEnd) {
    if (seat < 0 || seat >= seats_) return "no such seat";
    if (keyClosed_) return "the dice key is already fixed";
    if (seat_[seat].committed) return "the seat has committed already";
    seat_[seat].committed = true;
    seat_[seat].commitment = commitment;
    seat_[seat].lastLink = chainEnd;
    return "";
}

std::string Dealer::RevealSecret(int seat, const Bytes32& secret) {
    if (seat < 0 || seat >= seats_) return "no such seat";
    if (keyClosed_) return "the dice key is already fixed";
    Seat& s = seat_[seat];
    if (!s.committed) return "the seat has not committed";
    if (s.revealed) return "the seat has revealed already";
    for (int o = 0; o < seats_; ++o)
        if (o != seat && seat_[o].committed && seat_[o].commitment == s.commitment)
            return "the commitment is another seat's";
    if (ClientCommitment(room_, seat, secret) != s.commitment) return "the secret does not match the seat's commitment";
    s.revealed = true;
    s.secret = secret;
    return "";
}

void Dealer::Withdraw(int seat) {
    if (seat < 0 || seat >= seats_ || keyClosed_) return;
    seat_[seat] = Seat{};
}

bool Dealer::Committed(int seat) const { return seat >= 0 && seat < seats_ && seat_[seat].committed; }
bool Dealer::Revealed(int seat) const { return seat >= 0 && seat < seats_ && seat_[seat].revealed; }

bool Dealer::AllRevealed() const {
    for (int s = 0; s < seats_; ++s)
        if (seat_[s].committed && !seat_[s].revealed) return false;
    return true;
}

void Dealer::CloseKey() {
    // A second call must not change the key, since rolls may already have been dealt under it.
    // With no reveals the key is still defined: the hash of a single zero byte.
    if (keyClosed_) return;
    std::vector<Reveal> reveals;
    keySeats_.clear();
    for (int s = 0; s < seats_; ++s)
        if (seat_[s].revealed) {
            reveals.push_back({s, seat_[s].secret});
            keySeats_.push_back(s);
        }
    key_ = CombinedKey(reveals);
    keyClosed_ = true;
}

Dealer::Dealt Dealer::Roll(rules::State& s, RollBy by, const Bytes32* link) {
    Dealt d;
    d.n = rolls_;
    const int seat = s.turn;
    if (!keyClosed_) {
        d.why = "the dice key is not fixed yet";
        return d;
    }
    Seat& me = seat_[seat];
    if (by == RollBy::Seat && !me.committed) {
        // A person's seat whose client never committed (one that does not know the scheme).
        if (link) {
            d.why = "the seat has no hash chain";
            return d;
        }
    } else if (by == RollBy::Seat) {
        if (!link) {
            d.why = "a roll of the seat's own needs the next link of its chain";
            return d;
        }
        // Only the very next link passes: after link 3, link 4 hashes to it, while link 3 again or
        // link 5 is refused.
        if (!Follows(*link, me.lastLink)) {
            d.why = "the link does not follow the seat's last link";
            return d;
        }
    } else if (link) {
        d.why = "a roll by the server carries no link";
        return d;
    }
    FaceStream stream(seed_, key_, rolls_, link);
    d.roll = rules::Roll(s, seat, [&](int lo, int hi) {
        const int v = stream.Draw(lo, hi);
        d.draws.push_back(v);
        return v;
    });
    // The link and the count move on only once the core has rolled; every refusal has returned
    // before this. A bot's or timed-out roll raises the count but leaves the seat's chain where it
    // was.
    if (link) me.lastLink = *link;
    ++rolls_;
    return d;
}

}  // namespace ludo::fair
