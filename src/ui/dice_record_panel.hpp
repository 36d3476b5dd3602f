#pragma once
// The dice record panel: a table of faces drawn and shown per seat, for the game being played and
// for every game on this machine, each with the fairness test's sentence, and the line naming the
// rules that change a drawn face. Opened from the selection screen and from the game.
#include <array>

#include "engine/scene.hpp"
#include "engine/ui.hpp"

namespace ludo {

class DiceRecord;
class GameBoardSetup;
class GameLogic;
class GameUI;

class DiceRecordPanel : public engine::Component {
public:
    // Texts of one table: per seat a drawn and a shown row, each with the six faces and their sum.
    struct SeatRows {
        engine::SceneObject* drawnRow = nullptr;  // shown only for seats that have rolls
        engine::SceneObject* shownRow = nullptr;
        engine::UIImage* dot = nullptr;           // the seat's colour
        std::array<engine::UIText*, 7> drawn{};
        std::array<engine::UIText*, 7> shown{};
    };
    struct Table {
        std::array<SeatRows, 4> seats;
        engine::UIText* sentence = nullptr;
    };

    DiceRecord* record = nullptr;
    GameUI* ui = nullptr;
    GameBoardSetup* board = nullptr;
    GameLogic* logic = nullptr;
    Table thisGame;
    Table allGames;          // this machine's own dice
    engine::UIText* onlineLine = nullptr;  // online games' dice, counted apart: rolls and the test
    engine::UIImage* background = nullptr;
    std::vector<engine::UIText*> inkTexts;  // captions and numbers, dark on Bright and light on Dark
    std::array<engine::Color, 2> ink{};         // by GameTheme
    std::array<engine::Color, 2> panelColor{};  // by GameTheme
    engine::Color neutralDot{0.6f, 0.6f, 0.6f, 1};

    void OnEnable() override { Refresh(); }
    // While the panel is open the numbers follow the rolls being made.
    void Update() override;
    void Refresh();

private:
    void FillTable(Table& table, bool thisGameTable);
    unsigned long long shownVersion_ = ~0ull;
};

}  // namespace ludo
