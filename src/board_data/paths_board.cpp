/*
 * Gathers the seats' paths in seat order and hands them to MakeBoard together; the first path that
 * fails to load ends the work without a board.
 */
#include "board_data/paths_board.hpp"

#include <vector>

#include "board_data/positions.hpp"

namespace ludo {

std::optional<rules::Board> LoadPathsBoard(const engine::IResources& resources, int seats) {
    std::vector<std::vector<int>> paths;
    for (int s = 0; s < seats; ++s) {
        auto path = LoadPlayerPath(resources, PathResourceName(SeatCorner(s, seats)));
        if (!path) return std::nullopt;
        paths.push_back(path->movablePositionIndex);
    }
    return rules::MakeBoard(paths);
}

}  // namespace ludo
