// ludo simulate: bot-played games at full speed, with results per seat and the speed reached.
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <optional>
#include <string_view>
#include <thread>
#include <string>
#include <vector>

#include "app/bot_tables.hpp"
#include "app/commands.hpp"
#include "app/simulation.hpp"
#include "board_data/positions.hpp"
#include "engine/devices.hpp"
#include "engine/log.hpp"

namespace ludo::app {

namespace {

constexpr const char* kUsage =
    "simulate [--games N] [--players 2|3|4] [--seed S] [--trace FILE] [--bots LEVEL,...] [--dice-report] [--jobs N]";

bool ParseInt(const std::string& text, long long lo, long long hi, long long& out) {
    try {
        size_t used = 0;
        const long long v = std::stoll(text, &used);
        if (used != text.size() || v < lo || v > hi) return false;
        out = v;
        return true;
    } catch (...) {
        return false;
    }
}

// "hard,normal,normal,normal": two to four levels, one per seat.
std::optional<std::vector<BotLevel>> ParseBots(const std::string& text) {
    std::vector<BotLevel> levels;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const auto level = ParseBotLevel(std::string_view(text).substr(start, comma - start));
        if (!level) return std::nullopt;
        levels.push_back(*level);
        start = comma + 1;
    }
    if (levels.size() < 2 || levels.size() > 4) return std::nullopt;
    return levels;
}

// The position data, read once from the game's folder: every game still parses it anew.
bool LoadResources(engine::MemoryResources& memory) {
    engine::FolderResources folder(engine::FolderResources::FindRoot("/proc/self/exe"));
    std::vector<std::string> names{kMovableBoardPositions};
    for (int corner = 1; corner <= 4; ++corner) {
        names.push_back(HomeResourceName(corner));
        names.push_back(PathResourceName(corner));
    }
    for (const auto& name : names) {
        auto text = folder.Text(kPositionsFolder + name);
        if (!text) {
            std::fprintf(stderr, "ludo simulate: position resource \"%s%s\" not found under %s\n", kPositionsFolder,
                         name.c_str(), folder.Root().c_str());
            return false;
        }
        memory.texts[kPositionsFolder + name] = *text;
    }
    return true;
}

int RunSimulate(const std::vector<std::string>& args) {
    long long games = 1000, players = 4, seed = 1, jobs = 0;
    std::string tracePath;
    // Mixed bot levels and the dice report are played on the rules core alone.
    std::optional<std::vector<BotLevel>> bots;
    bool diceReport = false, playersGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = hasValue;
        if (a == "--games" && hasValue) {
            ok = ParseInt(args[++i], 1, 100'000'000, games);
        } else if (a == "--players" && hasValue) {
            ok = ParseInt(args[++i], 2, 4, players);
            playersGiven = true;
        } else if (a == "--bots" && hasValue) {
            bots = ParseBots(args[++i]);
            ok = bots.has_value();
        } else if (a == "--dice-report") {
            diceReport = ok = true;
        } else if (a == "--jobs" && hasValue) {
            ok = ParseInt(args[++i], 1, 1024, jobs);
        } else if (a == "--seed" && hasValue) {
            ok = ParseInt(args[++i], 0, INT64_MAX, seed);
        } else if (a == "--trace" && hasValue) {
            tracePath = args[++i];
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "usage: ludo %s\n", kUsage);
            return 2;
        }
    }

    engine::MemoryResources resources;
    if (!LoadResources(resources)) return 1;
    if (bots || diceReport) {
        BotTableOptions o;
        o.games = games;
        o.seed = static_cast<std::uint64_t>(seed);
        o.players = bots && !playersGiven ? static_cast<int>(bots->size()) : static_cast<int>(players);
        if (bots && static_cast<int>(bots->size()) != o.players) {
            std::fprintf(stderr, "ludo simulate: --bots names %zu levels for %d players\n", bots->size(), o.players);
            return 2;
        }
        for (size_t s = 0; bots && s < bots->size(); ++s) o.bots[s] = (*bots)[s];
        o.diceReport = diceReport;
        o.jobs = jobs > 0 ? static_cast<int>(jobs) : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        return RunBotTables(o, resources);
    }
    std::ofstream traceFile;
    if (!tracePath.empty()) {
        traceFile.open(tracePath, std::ios::out | std::ios::trunc);
        if (!traceFile) {
            std::fprintf(stderr, "ludo simulate: cannot write %s\n", tracePath.c_str());
            return 1;
        }
    }

    // The rules engine's developer lines ("PASS THE TURN", ...) would drown the results.
    engine::LogSink quiet([](std::string_view) {});
    const int seats = static_cast<int>(players);
    Simulation sim(static_cast<PlayerCount>(seats), static_cast<std::uint64_t>(seed), resources);
    if (traceFile.is_open()) sim.trace = &traceFile;

    // places[s][p]: games in which seat s finished in place p (the last place is the seat left over).
    std::vector<std::vector<long long>> places(seats, std::vector<long long>(seats, 0));
    long long rolls = 0;
    double seconds = 0;
    const auto wallStart = std::chrono::steady_clock::now();
    for (long long g = 0; g < games; ++g) {
        const SimGameResult r = sim.PlayGame();
        if (!r.finished) {
            std::fprintf(stderr, "ludo simulate: game %lld did not finish\n", g);
            return 1;
        }
        for (size_t p = 0; p < r.winners.size(); ++p) ++places[r.winners[p]][p];
        ++places[r.lastSeat][seats - 1];
        rolls += r.rolls;
        seconds += r.seconds;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (traceFile.is_open()) traceFile.flush();

    static const char* kPlaceNames[] = {"first", "second", "third"};
    std::printf("ludo simulate: %lld games, %d players, seed %lld\n", games, seats, seed);
    std::printf("seat");
    for (int p = 0; p < seats - 1; ++p) std::printf("  %8s", kPlaceNames[p]);
    std::printf("  %8s\n", "last");
    for (int s = 0; s < seats; ++s) {
        std::printf("%4d", s);
        for (int p = 0; p < seats; ++p) std::printf("  %8lld", places[s][p]);
        std::printf("\n");
    }
    std::printf("mean rolls per game: %.1f\n", static_cast<double>(rolls) / static_cast<double>(games));
    std::printf("mean game length: %.1f game seconds\n", seconds / static_cast<double>(games));
    std::printf("games per second: %.0f (%.3f s wall)\n", static_cast<double>(games) / wall, wall);
    return 0;
}

CommandRegistration registration{{"simulate", kUsage, RunSimulate}};

}  // namespace

}  // namespace ludo::app
