// Reading the nine shipped position resources, as the first game setup of a run does: items per second is
// full sets of board positions per second.
#include <benchmark/benchmark.h>

#include <string>

#include "board_data/positions.hpp"
#include "engine/devices.hpp"

namespace {

// The shipped texts held in memory, so that the timed loop parses them without opening files.
// Shipped fills it once; bytes is the size of one full set, and complete turns false if a text is
// not found.
struct ShippedPositions {
    engine::MemoryResources res;
    std::size_t bytes = 0;
    bool complete = true;
};

// The library may call a benchmark function several times to settle its iteration count; the
// static keeps the folder from being read again.
const ShippedPositions& Shipped() {
    static const ShippedPositions shipped = [] {
        ShippedPositions s;
        engine::FolderResources folder(engine::FolderResources::FindRoot("/proc/self/exe"));
        for (const char* name : {"MovableBoardPositions", "01", "02", "03", "04", "1", "2", "3", "4"}) {
            const std::string key = std::string(ludo::kPositionsFolder) + name;
            const auto text = folder.Text(key);
            if (!text) s.complete = false;
            // A missing text is stored empty and adds 0 to bytes, so only complete tells it from
            // an empty file.
            s.res.texts[key] = text.value_or("");
            s.bytes += s.res.texts[key].size();
        }
        return s;
    }();
    return shipped;
}

void BM_LoadAllPositions(benchmark::State& state) {
    const ShippedPositions& shipped = Shipped();
    // Skipping ahead of the loop makes the loop run no iterations, so no return is needed.
    if (!shipped.complete) state.SkipWithError("shipped position data not found");
    for (auto _ : state) {
        auto cells = ludo::LoadMovablePositions(shipped.res, ludo::kMovableBoardPositions);
        benchmark::DoNotOptimize(cells);
        bool ok = cells.has_value();
        // With the movable cells, one pass makes 1 + 4 * 2 = 9 loads.
        for (int corner = 1; corner <= 4; ++corner) {
            auto home = ludo::LoadHomePositions(shipped.res, ludo::HomeResourceName(corner));
            auto path = ludo::LoadPlayerPath(shipped.res, ludo::PathResourceName(corner));
            benchmark::DoNotOptimize(home);
            benchmark::DoNotOptimize(path);
            ok = ok && home && path;
        }
        if (!ok) {
            state.SkipWithError("a shipped position resource did not load");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(shipped.bytes));
}
BENCHMARK(BM_LoadAllPositions)->Unit(benchmark::kMicrosecond);

}  // namespace
