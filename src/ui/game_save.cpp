/*
 * Keeps one local game so that it can be resumed, in this run or the next. Awake reads the file
 * into saved_, and from then on saved_ is what Resume works from. OnNewGame drops the old save,
 * each OnSettled replaces saved_ with a snapshot and writes it, and OnGameOver clears both.
 * playing_ is set from a new or resumed game until it ends, the menu shows or an online game
 * begins, and snapshots are taken only while it is set. savingOff_ keeps the file untouched for
 * the whole run, while saved_ goes on working in memory.
 */
#include "ui/game_save.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "engine/log.hpp"
#include "engine/translate.hpp"
#include "engine/version.hpp"
#include "game/game_logic.hpp"
#include "stores/dice_record.hpp"
#include "ui/bot_level_choice.hpp"
#include "ui/game_ui.hpp"

namespace ludo {

void GameSave::Awake() {
    storage_ = scene().devices().storage;
    // Each reason has its log line; the menu's one note keeps the first, which matters most.
    auto tell = [&](const std::string& line, const std::string& shown) {
        engine::Log(line);
        if (note && note->text.empty()) note->text = shown;
    };
    // The file is still read below, so this copy can resume from it; only writing and removing are
    // off.
    if (storage_ && !storage_->SoleUser()) {
        savingOff_ = true;
        tell("Ludo is already running with the data folder " + storage_->Folder().string() +
                 "; this copy does not save its game",
             engine::Tr("Ludo is already running: this copy does not save its game."));
    }
    std::optional<std::string> text;
    if (storage_ && storage_->Exists(SavedGame::kFileName)) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(storage_->Folder() / SavedGame::kFileName, ec);
        // Checked before reading, so that an oversized file is never loaded. Saving stays on in
        // this case, and the next save replaces the file. If the size cannot be found, the read
        // decides.
        if (!ec && size > SavedGame::kMaxBytes) {
            tell("Saved game ignored: it is " + std::to_string(size) + " bytes, more than a saved game ever takes",
                 engine::Tr("The saved game could not be resumed: it is too large."));
        } else if (!(text = storage_->Read(SavedGame::kFileName))) {
            // Someone made it so: the file is theirs to mend, and stays as it is.
            const std::filesystem::path file = storage_->Folder() / SavedGame::kFileName;
            // Opened only to learn the reason from errno. O_NOFOLLOW makes a symbolic link fail
            // here too; if the open succeeds, the reason stays general.
            const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            const std::string reason = fd < 0 ? std::strerror(errno) : "it could not be read";
            if (fd >= 0) ::close(fd);
            savingOff_ = true;
            tell("Saved game " + file.string() + " cannot be read (" + reason +
                     "); it is kept as it is, and this run does not save the game",
                 engine::Tr("The saved game cannot be read: it is kept, and this game is not saved."));
        }
    }
    if (text) {
        std::string why;
        // boardFor is handed over here, so it must be set before Awake runs.
        saved_ = SavedGame::FromText(*text, engine::kAppVersion, boardFor, why);
        // TRANSLATORS: %s is what is wrong with the saved game (in English).
        if (!saved_) tell("Saved game ignored: " + why, engine::Fill(engine::Tr("The saved game could not be resumed: %s."), {why}));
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
    if (!storage_ || savingOff_) return;
    const std::string text = game.ToText(engine::kAppVersion);
    if (onWrite) onWrite(text);
    // writeFailed_ limits only the log line: each later settled turn still tries to write.
    if (!storage_->Write(SavedGame::kFileName, text) && !writeFailed_) {
        engine::Log("Saved game: the game could not be saved; it is tried again at the next turn");
        writeFailed_ = true;
    }
}

void GameSave::Remove() {
    // With an empty folder the path below would be the bare file name, and a file in the working
    // directory would be removed.
    if (!storage_ || savingOff_ || storage_->Folder().empty()) return;
    std::error_code ec;
    // With an error code the call does not throw, and a file that is already gone is no error.
    std::filesystem::remove(storage_->Folder() / SavedGame::kFileName, ec);
}

void GameSave::OnNewGame() {
    // An online game lives on its server; the saved local game stays for later.
    if (ui && ui->SelectedGameType() == GameType::Online) {
        // Keeps the turns of the online game from being saved over the local one.
        playing_ = false;
        return;
    }
    Remove();
    saved_.reset();
    if (note) note->text.clear();
    // The Easy bot's picks follow a seed of their own, so that they take nothing from the dice.
    easySeed_ = newEasySeed ? newEasySeed()
                            : (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
    if (logic && botLevels) logic->SetBotLevel(botLevels->Level(), easySeed_);
    playing_ = true;
    // Saves the opening position; playing_ must be set by now, or OnSettled returns without doing
    // anything.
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
    // The id is 0 until the game's first roll is stored. ContinueGame refuses 0, and Resume then
    // begins a new record.
    g.diceRecordGame = diceRecord ? diceRecord->CurrentGame() : 0;
    g.easySeed = easySeed_;
    // Kept even when the write below fails or saving is off, so the menu can still offer the game
    // in this run.
    saved_ = g;
    Write(g);
}

void GameSave::OnGameOver() {
    // With playing_ off and saved_ empty, the destructor cannot write the finished game back.
    playing_ = false;
    saved_.reset();
    Remove();
    ShowResume();
}

void GameSave::Update() {
    if (!playing_ || !ui || !ui->mainSelectionScreenPanel || !ui->mainSelectionScreenPanel->ActiveInHierarchy()) return;
    // Ends the check until the next game starts; saved_ is left alone and is what the Resume
    // button offers.
    playing_ = false;
    ShowResume();
}

bool GameSave::Resume() {
    if (!saved_ || !ui || !logic) return false;
    // A copy, because an OnSettled or OnNewGame during the steps below would change saved_ under a
    // reference.
    const SavedGame g = *saved_;
    // Must come before OnClickPlay, which builds the board from the selected choices.
    if (applyChoices) applyChoices(g);
    if (botLevels) botLevels->SetLevelWithoutNotify(g.botLevel);
    easySeed_ = g.easySeed;
    ui->OnClickPlay();
    logic->SetBotLevel(g.botLevel, g.easySeed);
    // Refused when the id is unknown to the record or belongs to a game with another number of
    // seats; the rolls are then counted as a new game.
    if (diceRecord && !diceRecord->ContinueGame(g.diceRecordGame, static_cast<int>(g.playerCount)))
        diceRecord->BeginGame(static_cast<int>(g.playerCount));
    if (note) note->text.clear();
    // Set before the state is put back, so that a turn settling during that call is saved.
    playing_ = true;
    logic->ResumeGameData(g.state);
    return true;
}

}  // namespace ludo
