#pragma once
// The bot's fixed tests in piece order, as one table that the rules core and the game must both follow.
#include <array>
#include <string>

#include <gtest/gtest.h>

namespace ludo::testing {

struct BotChoiceCase {
    const char* name;
    std::array<int, 4> bot;   // seat 1's path indices (two seats: seat 1's index p is global 26 + p)
    std::array<int, 4> user;  // seat 0's path indices (seat 0's index is the global index)
    int face;
    int chosen;  // -1: no piece may move
};

inline const std::array kBotChoiceCases{
    // Piece 1 could capture on global 42, but piece 0 comes first and may leave home.
    BotChoiceCase{"LeavingHomeFirstInOrder", {-1, 10, -1, 56}, {42, 56, 56, 56}, 6, 0},
    // Piece 0 reaches the safe global 34; piece 1's capture comes later in order.
    BotChoiceCase{"SafeCellBeforeALaterCapture", {2, 10, 56, 56}, {42, 56, 56, 56}, 6, 0},
    // Piece 0 (furthest) passes no test; piece 1 captures.
    BotChoiceCase{"CaptureBeatsTheFurthestPiece", {11, 10, 56, 56}, {42, 56, 56, 56}, 6, 1},
    // A piece of another seat on a safe cell cannot be captured, but the cell is still safe.
    BotChoiceCase{"SafeCellWithAnotherSeatsPiece", {9, 2, 56, 56}, {34, 56, 56, 56}, 6, 1},
    BotChoiceCase{"FurthestWhenNoTestHolds", {11, 30, 20, 56}, {-1, -1, -1, -1}, 3, 1},
    BotChoiceCase{"SamePlaceGoesToTheLowerPiece", {30, 30, 11, 56}, {-1, -1, -1, -1}, 3, 0},
    BotChoiceCase{"OnlyOneMovablePieceWithoutTests", {-1, -1, -1, 50}, {-1, -1, -1, -1}, 2, 3},
    BotChoiceCase{"NothingMovable", {-1, -1, 54, 56}, {-1, -1, -1, -1}, 3, -1},
};

inline std::string BotChoiceCaseName(const ::testing::TestParamInfo<BotChoiceCase>& info) { return info.param.name; }

}  // namespace ludo::testing
