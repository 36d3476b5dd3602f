// Saved games (savedgame.json): any bytes as the file's text, read as the game reads it at start.
// A refusal says why; a saved game that reads writes out and reads back as the same game.
// max_len: 65536 (the largest saved game the game reads)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "board_data/paths_board.hpp"
#include "engine/engine.hpp"
#include "engine/version.hpp"
#include "stores/saved_game.hpp"

namespace {

// The shipped boards, read once.
const std::map<int, ludo::rules::Board>& Boards() {
    static const std::map<int, ludo::rules::Board> boards = [] {
        std::map<int, ludo::rules::Board> out;
        engine::FolderResources folder{LUDO_SOURCE_DIR};
        engine::LogSink quiet([](std::string_view) {});
        for (int seats = 2; seats <= 4; ++seats)
            if (auto b = ludo::LoadPathsBoard(folder, seats)) out[seats] = *b;
        if (out.size() != 3) std::abort();
        return out;
    }();
    return boards;
}

std::optional<ludo::rules::Board> BoardFor(int seats) {
    const auto it = Boards().find(seats);
    return it == Boards().end() ? std::nullopt : std::optional<ludo::rules::Board>(it->second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto game = ludo::SavedGame::FromText(text, engine::kAppVersion, BoardFor, why);
    if (!game) {
        if (why.empty()) std::abort();
        return 0;
    }
    const std::string written = game->ToText(engine::kAppVersion);
    const auto back = ludo::SavedGame::FromText(written, engine::kAppVersion, BoardFor, why);
    if (!back || back->ToText(engine::kAppVersion) != written || !(back->state == game->state)) std::abort();
    return 0;
}
