// The Hard bot's every choice over 45 seeded games between mixed levels (15 each for two, three
// and four seats), against the record of the choices it made before its search was made faster
// (hard_choices.txt: one line per game, one digit per Hard choice). A faster search must choose
// exactly as the old one did; a changed choice shows as the first differing digit of its game.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/devices.hpp"
#include "rules/bot_level.hpp"
#include "shipped_board.hpp"

namespace ludo {
namespace {

std::vector<std::string> RecordedLines() {
    std::ifstream in(std::string(LUDO_SOURCE_DIR) + "/tests/rules/hard_choices.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

// "seats game: digits" for one game: Hard on every other seat, the rest Normal and Easy.
std::string PlayedLine(const rules::Board& board, int seats, int game) {
    engine::SeededRandom random(static_cast<std::uint64_t>(seats * 1000 + game));
    auto draw = [&random](int lo, int hi) { return random.Uniform(lo, hi); };
    BotLevel levels[4];
    for (int s = 0; s < 4; ++s)
        levels[s] = (s + game) % 2 == 0 ? BotLevel::Hard : (s % 3 == 1 ? BotLevel::Easy : BotLevel::Normal);
    std::string line = std::to_string(seats) + " " + std::to_string(game) + ":";
    auto choose = [&](const rules::State& s, int seat, int face, std::uint8_t movable) {
        const int k = rules::LevelChoice(levels[seat], s, seat, face, movable, static_cast<std::uint64_t>(game));
        if (levels[seat] == BotLevel::Hard) line += static_cast<char>('0' + k);
        return k;
    };
    rules::State s = rules::NewGame(board, seats);
    for (int rolls = 0; !rules::IsGameOver(s) && rolls < 100000; ++rolls) rules::PlayRoll(s, draw, choose);
    return line;
}

TEST(HardChoices, EveryChoiceOverMixedGamesIsTheRecordedOne) {
    const std::vector<std::string> recorded = RecordedLines();
    ASSERT_EQ(recorded.size(), 45u) << "tests/rules/hard_choices.txt is missing or incomplete";
    size_t n = 0, choices = 0;
    for (int seats = 2; seats <= 4; ++seats) {
        const rules::Board board = *test::ShippedBoard(seats);
        for (int game = 0; game < 15; ++game, ++n) {
            const std::string played = PlayedLine(board, seats, game);
            choices += played.size() - played.find(':') - 1;
            EXPECT_EQ(played, recorded[n]);
        }
    }
    EXPECT_GT(choices, 3000u);  // the games do come to the Hard seats' choices
}

}  // namespace
}  // namespace ludo
