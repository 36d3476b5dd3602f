// A game state as a saved game holds it: any bytes as its JSON. A refusal says why. A state that
// reads writes out and reads back as the same state, keeps the seats it does not have as a new game
// has them, and plays on exactly like its copy read back, every bot level choosing a movable piece.
// max_len: 65536 (the largest saved game read)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/json.hpp"
#include "rules/bot_level.hpp"
#include "rules/core.hpp"

namespace {

namespace rules = ludo::rules;

void CheckUnusedSeats(const rules::State& s) {
    const rules::State fresh = rules::NewGame(s.board, s.seats);
    for (int seat = s.seats; seat < rules::kMaxSeats; ++seat)
        if (s.index[seat] != fresh.index[seat] || s.cell[seat] != fresh.cell[seat] ||
            !(s.occupied[seat] == fresh.occupied[seat]))
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Read as the game reads a saved game's text: the whole text, no deeper than the game takes.
    const auto parsed = engine::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed) return 0;
    const nlohmann::json& j = *parsed;
    std::string why;
    const auto read = rules::FromJson(j, why);
    if (!read) {
        if (why.empty()) std::abort();
        return 0;
    }
    CheckUnusedSeats(*read);
    const nlohmann::json written = rules::ToJson(*read);
    const auto back = rules::FromJson(nlohmann::json::parse(written.dump()), why);
    if (!back || !(*back == *read) || rules::ToJson(*back) != written) std::abort();

    // Both play on with the same dice; each state between rolls reads back as itself.
    rules::State a = *read, b = *back;
    std::uint64_t dice = 0x9e3779b97f4a7c15ull ^ size;
    auto draw = [&dice](int lo, int hi) {
        dice ^= dice << 13, dice ^= dice >> 7, dice ^= dice << 17;
        return lo + static_cast<int>(dice % static_cast<std::uint64_t>(hi - lo + 1));
    };
    auto choose = [](const rules::State& s, int seat, int face, std::uint8_t movable) {
        const int k = rules::LevelChoice(static_cast<ludo::BotLevel>(seat % 3), s, seat, face, movable, 7);
        if (k < 0 || k >= rules::kPiecesPerSeat || !((movable >> k) & 1)) std::abort();
        return k;
    };
    for (int roll = 0; roll < 60 && !rules::IsGameOver(a); ++roll) {
        const std::uint64_t before = dice;
        const rules::RollRecord ra = rules::PlayRoll(a, draw, choose);
        dice = before;
        rules::PlayRoll(b, draw, choose);
        if (!(a == b)) std::abort();
        CheckUnusedSeats(a);
        const auto again = rules::FromJson(nlohmann::json::parse(rules::ToJson(a).dump()), why);
        if (!again || !(*again == a)) std::abort();
        if (ra.next < 0) break;
    }
    return 0;
}
