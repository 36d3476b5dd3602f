#pragma once
// Save and resume: the game in progress is written to "savedgame.json" in the private storage
// folder each time a turn settles (a die is lit for the next roll) and once more when the game
// ends with the window; Resume on the selection screen puts it back. Play discards the save and a
// finished game removes it. A save that is no saved game is ignored with a short note on the menu
// and one log line. Saving is off for the whole run, with a note, when the file cannot be read (it
// is kept as it is) or when another copy of the game runs on the same data folder (its save is its
// own): this copy then never writes nor removes the file.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/scene.hpp"
#include "engine/ui.hpp"
#include "stores/saved_game.hpp"

namespace ludo {

class BotLevelChoice;
class DiceRecord;
class GameLogic;
class GameUI;

class GameSave : public engine::Component {
public:
    GameLogic* logic = nullptr;
    GameUI* ui = nullptr;
    BotLevelChoice* botLevels = nullptr;
    DiceRecord* diceRecord = nullptr;
    engine::SceneObject* resumeButton = nullptr;  // shown on the menu while a save exists
    engine::UIText* note = nullptr;               // why a save was ignored; empty otherwise
    // Sets the selection screen's four choices to a saved game's (toggles, logo, colours).
    std::function<void(const SavedGame&)> applyChoices;
    // The board of a game of this many seats (the position data the game draws with).
    SavedGame::BoardFor boardFor;
    // The Easy bot's seed for a new game: from the system's random source unless set (tests).
    std::function<std::uint64_t()> newEasySeed;
    // Told of the text of every save before it is written (tests).
    std::function<void(const std::string&)> onWrite;

    // Reads the save left by the last run.
    void Awake() override;
    // Back on the selection screen (Home, from any way there): the game stays saved for Resume.
    void Update() override;
    ~GameSave() override;

    // A new game starts from the Play button: the old save is gone, the new game is saved at once.
    void OnNewGame();
    // A turn has settled: the die of the seat to play is lit.
    void OnSettled();
    // The game is over: nothing is left to resume.
    void OnGameOver();
    // Puts the saved game back; false (nothing changed) when there is none.
    bool Resume();

    bool HasSave() const { return saved_.has_value(); }
    const std::optional<SavedGame>& Saved() const { return saved_; }
    // The Easy bot's seed of the game in progress.
    std::uint64_t EasySeed() const { return easySeed_; }
    // Whether this run writes the saved game.
    bool Saving() const { return !savingOff_; }

private:
    void Write(const SavedGame& game);
    void Remove();
    void ShowResume();
    std::optional<SavedGame> saved_;  // the last settled state of the game in progress, or the save read at start
    engine::IStorage* storage_ = nullptr;  // kept: the window's end outlives the scene's objects
    std::uint64_t easySeed_ = 0;
    bool playing_ = false;
    bool writeFailed_ = false;  // told once in the log
    bool savingOff_ = false;
};

}  // namespace ludo
