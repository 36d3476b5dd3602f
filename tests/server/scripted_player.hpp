#pragma once
// A player of the game's own client for the server's tests: it plays its own turns when the server
// says they are its, rolling and choosing its first movable piece, at once or after a short while,
// as people do, so that a game lasts long enough to be cut in the middle.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/devices.hpp"
#include "online/clients/game_server_client.hpp"

namespace ludo::test {

struct ScriptedPlayer {
    struct Options {
        std::string url;
        std::vector<std::string> otherServers;
        std::string caFile;
        double maxBackoffSeconds = 0.5;
        // How long each decision takes; zero plays it within the event that asks for it. Tick()
        // plays those that are due.
        std::chrono::milliseconds think{0};
    };
    ScriptedPlayer(engine::MainThreadQueue& q, const Options& options) : think(options.think) {
        online::GameServerClient::Options o;
        o.url = options.url;
        o.otherServers = options.otherServers;
        o.caFile = options.caFile;
        o.mainThread = &q;
        o.firstBackoffSeconds = 0.05;
        o.maxBackoffSeconds = options.maxBackoffSeconds;
        client = std::make_unique<online::GameServerClient>(o);
        client->onSeated.Subscribe([this](const nlohmann::json& s) { FromState(s); });
        client->onState.Subscribe([this](const nlohmann::json& s) { FromState(s); });
        client->onEvent.Subscribe([this](const online::RoomEvent& e) { OnEvent(e); });
        // Back after a drop: the seat goes on from what the server says it must do now.
        client->onResumed.Subscribe([this](const nlohmann::json& a) {
            if (a.value("turn", -1) != client->seat()) return;
            if (a.value("awaiting", "") == "roll") Act([this] { client->Roll(); });
            else if (a.contains("movable") && !a["movable"].empty()) Choose(a["movable"][0].get<int>());
        });
        client->onRefused.Subscribe([this](std::int64_t, const std::string& reason, const std::string&) {
            refusals.push_back(reason);
        });
    }
    ScriptedPlayer(engine::MainThreadQueue& q, const std::string& url, const std::string& caFile = "")
        : ScriptedPlayer(q, Options{url, {}, caFile}) {}

    // Plays the decisions whose time has come.
    void Tick() {
        const auto now = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < due.size();) {
            if (due[i].first <= now) {
                auto fn = std::move(due[i].second);
                due.erase(due.begin() + static_cast<long>(i));
                fn();
            } else {
                ++i;
            }
        }
    }

    std::unique_ptr<online::GameServerClient> client;
    std::vector<online::RoomEvent> events;
    std::vector<int> order;  // the finishing order, once the game is over
    std::vector<std::string> refusals;
    bool playing = true;  // false: it only watches

private:
    void Act(std::function<void()> fn) {
        if (think.count() == 0) {
            fn();
        } else {
            due.emplace_back(std::chrono::steady_clock::now() + think, std::move(fn));
        }
    }
    void Choose(int piece) {
        Act([this, piece] { client->Choose(piece); });
    }
    void FromState(const nlohmann::json& s) {
        if (!s.contains("rules") || s.value("phase", "") != "playing") return;
        if (s["rules"].value("turn", -1) != client->seat()) return;
        if (s.value("awaiting", "") == "roll") Act([this] { client->Roll(); });
        else if (!s["movable"].empty()) Choose(s["movable"][0].get<int>());
    }
    void OnEvent(const online::RoomEvent& e) {
        events.push_back(e);
        if (e.kind == "game_over") order = e.order;
        if (!playing || client->resuming()) return;
        const int me = client->seat();
        if (e.kind == "started" && e.turn == me) Act([this] { client->Roll(); });
        if (e.kind == "rolled" && e.seat == me && e.movable.size() >= 2) Choose(e.movable[0]);
        if ((e.kind == "rolled" || e.kind == "moved") && e.next == me && e.next >= 0) Act([this] { client->Roll(); });
    }

    std::chrono::milliseconds think;
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::function<void()>>> due;
};

}  // namespace ludo::test
