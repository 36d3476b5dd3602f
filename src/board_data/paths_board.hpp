#pragma once
// The rules board of the shipped seats' paths.
#include <optional>

#include "engine/resources.hpp"
#include "rules/core.hpp"

namespace ludo {

// The board of the path resources alone for a number of seats; nullopt when one is missing or
// malformed (its log line names it).
std::optional<rules::Board> LoadPathsBoard(const engine::IResources& resources, int seats);

}  // namespace ludo
