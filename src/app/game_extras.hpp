#pragma once
// The parts of the game scene beyond the classic game: the dice record and its panel, the bot level,
// save and resume, skip to results, and the check of an online game's dice.
#include "app/board_builder.hpp"
#include "engine/scene.hpp"

namespace ludo {
class BotLevelChoice;
class DiceCheck;
class DiceRecord;
class DiceRecordPanel;
class GameUI;
class GameWatch;
class GameSave;
class RememberedChoices;
class SkipToResults;
class AudioFX;
struct MenuChoices;
}  // namespace ludo

namespace ludo::app {

class SceneLook;

struct GameExtras {
    DiceRecord* diceRecord = nullptr;
    DiceRecordPanel* dicePanel = nullptr;  // on the object "DiceRecordPanel"
    GameWatch* watch = nullptr;
    BotLevelChoice* botLevels = nullptr;  // on the selection screen
    GameSave* save = nullptr;
    SkipToResults* skip = nullptr;
    // Check the dice on the game-over screen ("CheckDiceButton"): an online game offers it the way
    // to its room's log at game over (DiceCheck::Offer).
    DiceCheck* diceCheck = nullptr;
    RememberedChoices* remembered = nullptr;
};

// Turns on the selection screen's toggles of `choices`, as taps would but without their cue.
void ChooseInMenu(engine::Scene& scene, AudioFX* audio, const MenuChoices& choices);

// Adds them to a game scene whose selection screen ("MainSelectionScreen"), in-game controls
// ("GameplayScreen") and Play button are built already; `look` gets the captions that follow the theme.
GameExtras BuildGameExtras(engine::Scene& scene, BoardObjects& board, GameUI& ui, SceneLook& look);

}  // namespace ludo::app
