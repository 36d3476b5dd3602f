// Random intentions against a room under any house rules: every byte picks a peer and what it sends
// (or lets time pass).
// Whatever comes, the room's state always reads back through the rules core as the state it
// holds, every refusal has a reason and a sentence, and the room's log replays to the same room.
// max_len: 65536 (thousands of intentions, more than a whole game)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "fair/scheme.hpp"
#include "online/clients/game_protocol.hpp"
#include "rules/house_rules.hpp"
#include "server/room.hpp"

namespace server = ludo::server;
namespace online = ludo::online;
namespace rules = ludo::rules;
namespace fair = ludo::fair;

namespace {

struct Out : server::RoomOutput {
    void Send(server::PeerId peer, const std::string& text) override {
        const auto j = nlohmann::json::parse(text);
        if (j["type"] == "refused" || j["type"] == "error") {
            if (!j.contains("reason") || j["reason"].get<std::string>().empty() || j["message"].get<std::string>().empty())
                std::abort();
        }
        if (j.contains("secret")) secrets.push_back(j["secret"]);
        if ((j["type"] == "created" || j["type"] == "joined" || j["type"] == "resumed") && j.contains("seat"))
            seats[peer] = j["seat"];
    }
    std::map<server::PeerId, int> seats;  // the seat each peer was given
    void Drop(server::PeerId) override {}
    void Log(const std::string&) override {}
    std::vector<std::string> secrets;
};

struct Log : server::RoomLog {
    std::vector<std::string>* records;
    explicit Log(std::vector<std::string>* r) : records(r) {}
    bool Append(std::int64_t, const std::string& record) override {
        records->push_back(record);
        return true;
    }
};

// The room's seed from the input's first bytes.
struct Faces : server::FaceSource {
    fair::Bytes32 seed{};
    Faces(const std::uint8_t* d, std::size_t n) {
        for (std::size_t i = 0; i < seed.size() && i < n; ++i) seed[i] = d[i];
    }
    std::optional<fair::Bytes32> NewSeed(std::string&) override { return seed; }
    std::optional<fair::Bytes32> KeptSeed(std::string&) override { return seed; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    Out out;
    std::vector<std::string> records;
    server::RoomTimes times;
    auto room = std::make_unique<server::Room>("K7MX2P", times, out, std::make_unique<Log>(&records),
                                               std::make_unique<Faces>(data, size));
    online::RoomSettings settings;
    settings.seats = 2 + data[0] % 3;
    settings.timer = (data[1] & 1) ? 15 : 0;
    // Every set of house rules, as the preferences number them (a number that is none: classic).
    settings.rules = rules::RulesFromBits(data[1] >> 1).value_or(rules::Options{});
    double now = 0;
    if (!room->Open(settings, "Host", 1, now)) std::abort();
    std::int64_t seq[8] = {};
    // Each peer's own dice: a secret and a short chain, given rather than drawn.
    std::vector<fair::SeatDice> dice;
    for (int p = 0; p < 8; ++p) {
        fair::Bytes32 secret{}, chain{};
        secret.fill(static_cast<std::uint8_t>(p));
        chain.fill(static_cast<std::uint8_t>(0x80 + p));
        dice.emplace_back(secret, chain, 64);
    }
    for (std::size_t i = 2; i < size; ++i) {
        const std::uint8_t b = data[i];
        const server::PeerId peer = 1 + (b >> 5);  // peers 1..8
        online::ClientMessage m;
        switch (b & 15) {
            case 0: m.type = online::ClientType::Join; m.room = "K7MX2P"; break;
            case 1: m.type = online::ClientType::Spectate; m.room = "K7MX2P"; m.version = b >> 4; break;
            case 2: m.type = online::ClientType::Start; break;
            case 3: case 4: m.type = online::ClientType::Roll; break;
            case 5:
                // A roll with the peer's next link (refused when it does not follow).
                m.type = online::ClientType::Roll;
                if (auto link = dice[peer - 1].NextLink()) m.link = *link, m.hasLink = true;
                break;
            case 14: {
                const auto it = out.seats.find(peer);
                const int seat = it == out.seats.end() ? 0 : it->second;
                if (b & 16) {
                    m.type = online::ClientType::DiceCommit;
                    m.commitment = dice[peer - 1].Commitment("K7MX2P", seat);
                    m.chainEnd = dice[peer - 1].ChainEnd();
                } else {
                    m.type = online::ClientType::DiceReveal;
                    m.diceSecret = dice[peer - 1].Secret();
                }
                break;
            }
            case 6: case 7: case 8: m.type = online::ClientType::Choose; m.piece = (b >> 4) & 3; break;
            case 9: m.type = online::ClientType::Emote; m.emote = "gg"; break;
            case 10: m.type = online::ClientType::Leave; break;
            case 11: room->Disconnected(peer, now); continue;
            case 12: now += (b >> 4) * 4.0; room->Tick(now); continue;
            case 13: {
                m.type = online::ClientType::Reconnect;
                m.room = "K7MX2P";
                m.seat = (b >> 4) & 3;
                m.secret = out.secrets.empty() ? "x" : out.secrets[(b >> 6) % out.secrets.size()];
                m.version = b >> 5;
                break;
            }
            default: {
                // A repeat of the peer's last sequence number.
                m.type = online::ClientType::Roll;
                m.seq = std::max<std::int64_t>(1, seq[peer - 1]);
                room->Handle(peer, m, now);
                continue;
            }
        }
        if (m.type == online::ClientType::Start || m.type == online::ClientType::Roll ||
            m.type == online::ClientType::Choose || m.type == online::ClientType::Emote ||
            m.type == online::ClientType::Leave)
            m.seq = ++seq[peer - 1];
        room->Handle(peer, m, now);
        // Bots and timers play on as they would.
        if (auto d = room->Deadline(); d && *d <= now + 1) {
            now = *d;
            room->Tick(now);
        }
        std::string why;
        const auto back = rules::FromJson(room->StateJson(now)["rules"], why);
        if (!back || !(*back == room->state())) std::abort();
        if (room->closed()) break;
    }
    // The log replays to the same room.
    Out out2;
    std::vector<std::string> again;
    server::Room replay("K7MX2P", times, out2, std::make_unique<Log>(&again), std::make_unique<Faces>(data, size));
    std::string why;
    if (!replay.Restore(records, now, why)) std::abort();
    if (!(replay.state() == room->state())) std::abort();
    return 0;
}
