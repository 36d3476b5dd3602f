#pragma once
// The board of the shipped paths for a number of seats, read from the source folder.
#include <optional>
#include <string_view>

#include "app/simulation.hpp"
#include "engine/engine.hpp"

namespace ludo::test {

inline std::optional<rules::Board> ShippedBoard(int seats) {
    engine::FolderResources folder{LUDO_SOURCE_DIR};
    engine::LogSink quiet([](std::string_view) {});
    return app::LoadPathsBoard(folder, seats);
}

}  // namespace ludo::test
