#pragma once
// A room on the rules core with a fake transport: what it sends is kept per peer, its log in
// memory, its dice seed kept in memory; time is advanced by hand.
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "online/clients/game_protocol.hpp"
#include "server/room.hpp"

namespace ludo::server::testing {

struct MemoryLog : RoomLog {
    std::vector<std::string>* records;
    bool fail = false;
    explicit MemoryLog(std::vector<std::string>* r) : records(r) {}
    bool Append(std::int64_t version, const std::string& record) override {
        if (fail) return false;
        EXPECT_EQ(static_cast<std::int64_t>(records->size()) + 1, version);
        records->push_back(record);
        return true;
    }
    bool Records(std::vector<std::string>& out, std::string&) const override {
        out = *records;
        return true;
    }
    std::string finished;  // the exported log, once the seed is revealed
    void Finished(const std::string& exported) override { finished = exported; }
};

// A room's seed given by the test, so that a restored room finds the one it was opened with.
struct FixedFaces : FaceSource {
    fair::Bytes32 seed{};
    explicit FixedFaces(std::uint8_t first) {
        for (int i = 0; i < 32; ++i) seed[i] = static_cast<std::uint8_t>(first + i);
    }
    std::optional<fair::Bytes32> NewSeed(std::string&) override { return seed; }
    std::optional<fair::Bytes32> KeptSeed(std::string&) override { return seed; }
};

struct FakeOut : RoomOutput {
    std::map<PeerId, std::vector<nlohmann::json>> sent;
    std::vector<PeerId> dropped;
    std::vector<std::string> lines;
    void Send(PeerId peer, const std::string& text) override { sent[peer].push_back(nlohmann::json::parse(text)); }
    void Drop(PeerId peer) override { dropped.push_back(peer); }
    void Log(const std::string& line) override { lines.push_back(line); }
};

class RoomTest : public ::testing::Test {
protected:
    static constexpr PeerId kHost = 1, kGuest = 2, kThird = 3, kWatcher = 9;

    RoomTimes Times() {
        RoomTimes t;
        t.botDelay = 0.5;
        t.awaySeconds = 30;
        return t;
    }
    void Make(int seats = 2, int timer = 0, bool spectators = true) {
        auto f = std::make_unique<FixedFaces>(seedFirst);
        auto l = std::make_unique<MemoryLog>(&records);
        log = l.get();
        room = std::make_unique<Room>("K7MX2P", Times(), out, std::move(l), std::move(f));
        online::RoomSettings s;
        s.seats = seats;
        s.timer = timer;
        s.spectators = spectators;
        ASSERT_TRUE(room->Open(s, "Ana", kHost, now, createKey));
        secrets[kHost] = Last(kHost)["secret"];
    }
    // Sends a message as its JSON text reads.
    Room::Result Send(PeerId peer, const nlohmann::json& j) {
        std::string reason, why;
        auto m = online::ReadClientMessage(j.dump(), reason, why);
        EXPECT_TRUE(m.has_value()) << j.dump() << ": " << why;
        if (!m) return {};
        return room->Handle(peer, *m, now);
    }
    void Join(PeerId peer, const std::string& name = "Bo") {
        Send(peer, {{"type", "join"}, {"room", "K7MX2P"}, {"name", name}});
        ASSERT_EQ(Last(peer)["type"], "joined") << Last(peer).dump();
        secrets[peer] = Last(peer)["secret"];
    }
    nlohmann::json Intent(const std::string& type, std::int64_t seq, int piece = -1) {
        nlohmann::json j{{"type", type}, {"seq", seq}};
        if (piece >= 0) j["piece"] = piece;
        if (type == "emote") j["emote"] = "gg";
        return j;
    }
    nlohmann::json Last(PeerId peer) {
        auto& v = out.sent[peer];
        return v.empty() ? nlohmann::json() : v.back();
    }
    // The events a peer has been sent, of one kind (all kinds when empty).
    std::vector<nlohmann::json> Events(PeerId peer, const std::string& kind = "") {
        std::vector<nlohmann::json> e;
        for (const auto& m : out.sent[peer])
            if (m["type"] == "event" && (kind.empty() || m["kind"] == kind)) e.push_back(m);
        return e;
    }
    void Advance(double seconds) {
        now += seconds;
        room->Tick(now);
    }
    // Runs the room's timers until nothing is due within `most` seconds.
    void RunTimers(double most = 1000, int steps = 100000) {
        while (steps-- > 0) {
            auto d = room->Deadline();
            if (!d || *d > now + most) return;
            now = std::max(now, *d);
            room->Tick(now);
        }
    }

    FakeOut out;
    std::vector<std::string> records;
    MemoryLog* log = nullptr;
    std::uint8_t seedFirst = 0;  // the room's seed is seedFirst, seedFirst + 1, ...
    std::unique_ptr<Room> room;
    std::map<PeerId, std::string> secrets;
    std::string createKey;  // the key of the host's create (none when empty)
    double now = 100;
};

}  // namespace ludo::server::testing
