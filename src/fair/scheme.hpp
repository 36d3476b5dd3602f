#pragma once
// Dice nobody can bias: the byte-exact scheme of docs/fair-dice.md. The server commits to a seed
// before anyone gives anything; each person's seat commits to a secret and to the end of a hash
// chain; once the secrets are revealed, roll n's bytes are HMAC-SHA256 under the seed of the
// combined key, n, a round number and the link the seat revealed with that roll. The rules that
// change a drawn number (all at home, a third six) stay in the rules core: a FaceStream is the
// draw source rules::Roll takes, so dealing and checking a roll both run the core's own Roll.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fair/crypto.hpp"
#include "rules/core.hpp"

namespace ludo::fair {

inline constexpr int kMaxRoomCode = 64;       // bytes of a room code in a commitment
inline constexpr int kDefaultChainLinks = 4096;  // far beyond the rolls one seat makes in a game
inline constexpr std::uint32_t kMaxRounds = 1u << 16;  // a block without a usable byte is 2^-192 likely

// SHA-256(seed).
Bytes32 SeedCommitment(const Bytes32& seed);
// SHA-256(u8 length of room ‖ room ‖ u8 seat ‖ secret). Throws std::invalid_argument for a room
// code of 0 or more than kMaxRoomCode bytes or a seat outside 0..3.
Bytes32 ClientCommitment(std::string_view room, int seat, const Bytes32& secret);

struct Reveal {
    int seat = 0;
    Bytes32 secret{};
};
// SHA-256(u8 count ‖ for each revealed seat in increasing seat order: u8 seat ‖ secret). The
// order given does not matter; a seat listed twice throws std::invalid_argument.
Bytes32 CombinedKey(std::vector<Reveal> reveals);

// A hash chain: link k-1 is SHA-256(link k); link 0 is the chain's end, committed first, and the
// seat's j-th linked roll reveals link j.
inline Bytes32 PreviousLink(const Bytes32& link) { return Sha256(link); }
inline bool Follows(const Bytes32& link, const Bytes32& previous) { return PreviousLink(link) == previous; }

// The bytes of one roll: block r is HMAC-SHA256(key = seed, key ‖ u32be n ‖ u32be r [‖ link]),
// read in order, block after block. Draw(lo, hi) is the uniform draw rules::Roll asks for: the
// next byte b below 256 - 256 % m (m = hi - lo + 1) gives lo + b % m, so a face is b % 6 + 1 for
// the first byte below 252. Holds no allocation.
class FaceStream {
public:
    FaceStream(const Bytes32& seed, const Bytes32& key, std::uint32_t n, const Bytes32* link);
    int Draw(int lo, int hi);
    int operator()(int lo, int hi) { return Draw(lo, hi); }
    std::uint32_t Rounds() const { return round_; }  // blocks made so far

private:
    void NextBlock();
    Bytes32 seed_;
    std::array<std::uint8_t, 32 + 4 + 4 + 32> message_{};
    size_t messageSize_;
    std::uint32_t round_ = 0;
    Bytes32 block_{};
    size_t used_ = 32;
};

// A person's seat, on the client: its secret and its hash chain, drawn from the system's random
// source (or given, for tests and checkers).
class SeatDice {
public:
    explicit SeatDice(int links = kDefaultChainLinks);
    SeatDice(const Bytes32& secret, const Bytes32& chainSeed, int links);
    const Bytes32& Secret() const { return secret_; }
    Bytes32 Commitment(std::string_view room, int seat) const { return ClientCommitment(room, seat, secret_); }
    const Bytes32& ChainEnd() const { return chain_.front(); }
    // The link to send with the next roll the seat asks for; nullopt once the chain is used up.
    std::optional<Bytes32> NextLink();
    // Link j of the chain (0 is the end), for tests and checkers.
    const Bytes32& Link(int j) const { return chain_.at(static_cast<size_t>(j)); }
    int LinksLeft() const { return static_cast<int>(chain_.size()) - 1 - used_; }
    // What a game that restarts keeps to take its seat again: the secret, the chain's seed, its links.
    const Bytes32& ChainSeed() const { return chain_.back(); }
    int Links() const { return static_cast<int>(chain_.size()) - 1; }
    // Goes on after `lastLink`, the last link the server took from this seat (the chain's end
    // before any): false when it is no link of this chain.
    bool ContinueAfter(const Bytes32& lastLink);

private:
    void Build(const Bytes32& chainSeed, int links);
    Bytes32 secret_{};
    std::vector<Bytes32> chain_;  // chain_[j] is link j
    int used_ = 0;
};

// How a roll was asked for: by the seat's person (with a link), or by the server for a bot seat
// or for a person's seat whose time ran out (without one).
enum class RollBy { Seat, Bot, Timer };
const char* RollByName(RollBy by);  // "seat", "bot", "timer", as the protocol's events say
std::optional<RollBy> RollByFromName(std::string_view name);

// The server's side of one room's dice. The server draws the seed, publishes SeedCommitment(),
// takes each person's seat's commitment and chain end, then the reveals; CloseKey() fixes the key
// (a seat that committed but gave no matching reveal is left out of it; nobody rolls again), and
// from then on Roll() deals every roll of the game through the rules core.
class Dealer {
public:
    Dealer(std::string room, int seats, const Bytes32& seed);
    const std::string& Room() const { return room_; }
    Bytes32 SeedCommitmentOf() const { return SeedCommitment(seed_); }
    // After the game (or when the room closes): the seed, for everyone to check every roll.
    const Bytes32& Seed() const { return seed_; }

    // Each returns "" when accepted, otherwise why not (nothing changes then).
    std::string Commit(int seat, const Bytes32& commitment, const Bytes32& chainEnd);
    std::string RevealSecret(int seat, const Bytes32& secret);
    // A seat given up before the key is fixed: its commitment goes with it, for the next person to
    // take the seat to commit afresh.
    void Withdraw(int seat);
    bool Committed(int seat) const;
    // The last link the server took from the seat (its chain's end before any); zeros when it
    // never committed.
    const Bytes32& LastLink(int seat) const { return seat_.at(static_cast<size_t>(seat)).lastLink; }
    bool Revealed(int seat) const;
    // Every seat that committed has revealed.
    bool AllRevealed() const;

    void CloseKey();
    bool KeyClosed() const { return keyClosed_; }
    const Bytes32& Key() const { return key_; }
    const std::vector<int>& KeySeats() const { return keySeats_; }

    struct Dealt {
        std::string why;  // "" when dealt
        std::uint32_t n = 0;
        rules::RollResult roll;
        std::vector<int> draws;  // the numbers drawn: the face's, and a third six's 1 to 5
    };
    // Roll n (the next) for the seat to play in `s`, through rules::Roll. A person's seat rolling
    // by itself gives the next link of its chain (none when it never committed to one); a bot's or
    // a timed-out roll gives none. A refused roll changes neither the state nor the roll count.
    Dealt Roll(rules::State& s, RollBy by, const Bytes32* link);
    std::uint32_t RollsDealt() const { return rolls_; }

private:
    std::string room_;
    int seats_;
    Bytes32 seed_;
    struct Seat {
        bool committed = false, revealed = false;
        Bytes32 commitment{}, lastLink{}, secret{};
    };
    std::array<Seat, rules::kMaxSeats> seat_{};
    bool keyClosed_ = false;
    Bytes32 key_{};
    std::vector<int> keySeats_;
    std::uint32_t rolls_ = 0;
};

}  // namespace ludo::fair
