#include "ui/game_save.hpp"

#include <filesystem>
#include <random>

#include "engine/log.hpp"
#include "engine/version.hpp"
#include "rules/game_logic.hpp"
#include "ui/bot_level_choice.hpp"
#include "ui/dice_record.hpp"
#include "ui/game_ui.hpp"

namespace ludo {

void GameSave::Awake() {
    storage_ = scene().devices().storage;
    std::optional<std::string> text;
    if (storage_) text = storage_->Read(SavedGame::kFileName);
    if (text) {
        std::string why;
        saved_ = SavedGame::FromText(*text, engine::kAppVersion, boardFor, why);
        if (!saved_) {
            engine::Log("Saved game ignored: " + why);
            if (note) note->text = "The saved game could not be resumed: " + why + ".";
        }
    }
    ShowResume();
}

GameSave::~GameSave() {
    // The window is closing: the last settled turn is what a restart resumes.
    if (playing_ && saved_) Write(*saved_);
}

void GameSave::ShowResume() {
    if (resumeButton) resumeButton->SetActive(saved_.has_value());
}

void GameSave::Write(const SavedGame& game) {
    if (!storage_) return;
    const std::string text = game.ToText(engine::kAppVersion);
    if (onWrite) onWrite(text);
    if (!storage_->Write(SavedGame::kFileName, text) && !writeFailed_) {
        engine::Log("Saved game: the game could not be saved; it is tried again at the next turn");
        writeFailed_ = true;
    }
}

void GameSave::Remove() {
    if (!storage_ || storage_->Folder().empty()) return;
    std::error_code ec;
    std::filesystem::remove(storage_->Folder() / SavedGame::kFileName, ec);
}

void GameSave::OnNewGame() {
    Remove();
    saved_.reset();
    if (note) note->text.clear();
    // The Easy bot's picks follow a seed of their own, so that they take nothing from the dice.
    easySeed_ = newEasySeed ? newEasySeed()
                            : (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
    if (logic && botLevels) logic->SetBotLevel(botLevels->Level(), easySeed_);
    playing_ = true;
    OnSettled();
}

void GameSave::OnSettled() {
    if (!playing_ || !logic || !ui) return;
    SavedGame g;
    g.userColor = ui->SelectedUserColor();
    g.gameType = ui->SelectedGameType();
    g.playerCount = ui->SelectedPlayerCount();
    g.gameTheme = ui->SelectedGameTheme();
    g.botLevel = botLevels ? botLevels->Level() : BotLevel::Normal;
    g.state = logic->SnapshotState();
    g.diceRecordGame = diceRecord ? diceRecord->CurrentGame() : 0;
    g.easySeed = easySeed_;
    saved_ = g;
    Write(g);
}

void GameSave::OnGameOver() {
    playing_ = false;
    saved_.reset();
    Remove();
    ShowResume();
}

void GameSave::Update() {
    if (!playing_ || !ui || !ui->mainSelectionScreenPanel || !ui->mainSelectionScreenPanel->ActiveInHierarchy()) return;
    playing_ = false;
    ShowResume();
}

bool GameSave::Resume() {
    if (!saved_ || !ui || !logic) return false;
    const SavedGame g = *saved_;
    if (applyChoices) applyChoices(g);
    if (botLevels) botLevels->SetLevelWithoutNotify(g.botLevel);
    easySeed_ = g.easySeed;
    ui->OnClickPlay();
    logic->SetBotLevel(g.botLevel, g.easySeed);
    if (diceRecord && !diceRecord->ContinueGame(g.diceRecordGame, static_cast<int>(g.playerCount)))
        diceRecord->BeginGame(static_cast<int>(g.playerCount));
    if (note) note->text.clear();
    playing_ = true;
    logic->ResumeGameData(g.state);
    return true;
}

}  // namespace ludo
