// An exported room log as `ludo verify` and the Check the dice button read it: any bytes. A
// refusal says why; a log that reads writes out and reads back as the same text, and its check
// ends with a verdict (a fault always named) on a board of plain paths.
// max_len: 1048576 (a whole game's room log, with room to spare)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fair/check.hpp"
#include "fair/room_log.hpp"

namespace {

namespace rules = ludo::rules;

// Each seat runs 51 cells of a shared ring from its own start, then six cells of its own.
rules::Board PlainBoard() {
    std::array<std::array<int, rules::kPathLength>, rules::kMaxSeats> paths{};
    for (int s = 0; s < rules::kMaxSeats; ++s)
        for (int p = 0; p < rules::kPathLength; ++p) paths[s][p] = p < 51 ? (13 * s + p) % 52 : 52 + 6 * s + (p - 51);
    return rules::MakeBoard(paths);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const rules::Board board = PlainBoard();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto log = ludo::fair::ReadRoomLog(text, why);
    if (!log) {
        if (why.empty()) std::abort();
        return 0;
    }
    const std::string written = ludo::fair::WriteRoomLog(*log);
    const auto back = ludo::fair::ReadRoomLog(written, why);
    if (!back || ludo::fair::WriteRoomLog(*back) != written) std::abort();
    const ludo::fair::CheckResult result = ludo::fair::CheckRoomLog(*log, board);
    if (!result.ok && result.why.empty()) std::abort();
    if (result.ok && result.rolls < result.unlinked) std::abort();
    return 0;
}
