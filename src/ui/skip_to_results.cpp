#include "ui/skip_to_results.hpp"

#include <algorithm>

#include "engine/devices.hpp"
#include "game/game_logic.hpp"
#include "rules/bot_level.hpp"
#include "ui/game_save.hpp"
#include "ui/game_ui.hpp"

namespace ludo {

bool SkipToResults::Offered() const {
    if (!logic || logic->GlobalPieces().empty() || !gameplayScreen || !gameplayScreen->ActiveInHierarchy()) return false;
    const auto& winners = logic->WinnerIndexList();
    if (static_cast<int>(winners.size()) >= logic->PlayerCountValue() - 1) return false;  // over already
    // Only once the user's seat is home: before that a skip would hand the user's own seat to a bot.
    // In a WithBot game the user's is the one seat a person plays, so no person is left in the race.
    return std::find(winners.begin(), winners.end(), 0) != winners.end();
}

void SkipToResults::Update() {
    if (!button) return;
    const bool offered = Offered();
    if (button->ActiveSelf() != offered) button->SetActive(offered);
}

std::vector<int> SkipToResults::Skip() {
    if (!Offered()) return {};
    // From the last settled turn: a roll or walk under way is not finished on the board, it is
    // played again here.
    rules::State s = save && save->Saved() ? save->Saved()->state : logic->SnapshotState();
    logic->StopAllRoutines();
    scene().tweens().CancelAll(false);
    engine::IRandom& random = *scene().devices().random;
    auto draw = [&random](int lo, int hi) { return random.Uniform(lo, hi); };
    const bool bots = logic->CurrentGameType() == GameType::WithBot;
    const BotLevel level = logic->CurrentBotLevel();
    const std::uint64_t seed = logic->CurrentBotSeed();
    // The user's seat, and every seat of a Local game, is played as the rules' bot plays.
    auto choose = [&](const rules::State& st, int seat, int face, std::uint8_t movable) {
        if (bots && seat != 0) return rules::LevelChoice(level, st, seat, face, movable, seed);
        return rules::BotChoice(st, seat, face);
    };
    // A game ends long before the bound. Nobody saw these rolls: they stay out of the dice record,
    // which counts the rolls shown.
    rules::PlayOut(s, draw, choose, 100000, [](const rules::RollRecord&) {});
    std::vector<int> winners(s.winners.begin(), s.winners.begin() + s.winnerCount);
    if (save) save->OnGameOver();
    if (ui) ui->ShowGameOverScreen(winners);
    return winners;
}

}  // namespace ludo
