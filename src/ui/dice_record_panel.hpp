#pragma once
// The dice record panel: a table of faces drawn and shown per seat, for the game being played and
// for every game on this machine, each with the verdict in words ("Your dice look fair: 1,234
// rolls, each face 15.9–17.4%") and the test's p-value small below it, and the line naming the
// rules that change a drawn face. Opened from the selection screen and from the game, over a
// dimmed screen.
#include <array>
#include <string>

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
        engine::UIText* name = nullptr;           // the seat's colour in this game, "Seat N" over all games
        std::array<engine::UIText*, 7> drawn{};
        std::array<engine::UIText*, 7> shown{};
    };
    struct Table {
        std::array<SeatRows, 4> seats;
        engine::UIText* sentence = nullptr;  // the verdict, in words
        engine::UIText* pValue = nullptr;    // the test behind it, small
    };

    // The verdict on these drawn faces, for players; `none` when there are no rolls.
    static std::string Verdict(const std::array<long long, 6>& drawn, const std::string& none);
    // The test behind the verdict: "chi-square test against a fair die: p = 0.41"; empty while there
    // are too few rolls for it.
    static std::string TestLine(const std::array<long long, 6>& drawn);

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
