#pragma once
// The board of the shipped paths for a number of seats, read from the source folder.
#include <optional>
#include <string_view>

#include "board_data/paths_board.hpp"
#include "engine/resources.hpp"
#include "engine/log.hpp"

namespace ludo::test {

inline std::optional<rules::Board> ShippedBoard(int seats) {
    engine::FolderResources folder{LUDO_SOURCE_DIR};
    engine::LogSink quiet([](std::string_view) {});
    return LoadPathsBoard(folder, seats);
}

}  // namespace ludo::test
