// Position resources: any bytes under every resource name. A record that loads must write out and
// read back as the same record, and the board's checks must never index past what loaded.
// max_len: 262144 (position files, a few kilobytes each, with room to spare)
// seeds: PositionsData (the shipped position files)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "board_data/positions.hpp"
#include "engine/devices.hpp"
#include "engine/log.hpp"
#include "tools/position_data.hpp"

namespace {

template <typename Record, typename Loader>
void RoundTrip(const std::optional<Record>& record, const char* name, Loader load) {
    if (!record) return;
    engine::MemoryResources again;
    again.texts[std::string(ludo::kPositionsFolder) + name] = ludo::tools::ToPositionJson(*record);
    const auto reread = load(again, name);
    if (!reread || ludo::tools::ToPositionJson(*reread) != ludo::tools::ToPositionJson(*record)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::LogSink quiet([](std::string_view) {});
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::MemoryResources res;
    for (const char* name : {"MovableBoardPositions", "01", "02", "03", "04", "1", "2", "3", "4"})
        res.texts[std::string(ludo::kPositionsFolder) + name] = text;
    RoundTrip(ludo::LoadHomePositions(res, "01"), "01", ludo::LoadHomePositions);
    RoundTrip(ludo::LoadPlayerPath(res, "1"), "1", ludo::LoadPlayerPath);
    RoundTrip(ludo::LoadMovablePositions(res, ludo::kMovableBoardPositions), ludo::kMovableBoardPositions,
              ludo::LoadMovablePositions);
    if (const auto board = ludo::LoadBoardPositions(res, {1, 3})) {
        // What the game does with a board: every path entry is a cell, every home has four spots.
        for (const auto& path : board->paths)
            for (int g : path.movablePositionIndex) (void)board->cells.movablePositions.at(static_cast<std::size_t>(g));
        for (const auto& home : board->homes) (void)home.homePositions.at(3);
    }
    return 0;
}
