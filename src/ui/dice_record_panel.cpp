#include "ui/dice_record_panel.hpp"

#include <string>

#include "board/game_board_setup.hpp"
#include "engine/stats.hpp"
#include "rules/game_logic.hpp"
#include "ui/dice_record.hpp"
#include "ui/game_ui.hpp"

namespace ludo {

void DiceRecordPanel::Update() {
    if (record && record->Version() != shownVersion_) Refresh();
}

void DiceRecordPanel::Refresh() {
    if (!record) return;
    shownVersion_ = record->Version();
    const int theme = ui && ui->SelectedGameTheme() == GameTheme::Dark ? 1 : 0;
    if (background) background->color = panelColor[static_cast<size_t>(theme)];
    for (engine::UIText* t : inkTexts) t->color = ink[static_cast<size_t>(theme)];
    FillTable(thisGame, true);
    FillTable(allGames, false);
    if (onlineLine) {
        const engine::FairDieTest online = engine::TestFairDie(record->AllGames(true).AllDrawn());
        onlineLine->text = online.rolls == 0 ? std::string("Online games: no roll yet")
                                             : "Online games: " + std::to_string(online.rolls) + " rolls; " +
                                                   engine::FairDieSentence(online);
    }
}

void DiceRecordPanel::FillTable(Table& table, bool thisGameTable) {
    const DiceCounts counts = thisGameTable ? record->ThisGame() : record->AllGames();
    for (int s = 0; s < 4; ++s) {
        SeatRows& rows = table.seats[static_cast<size_t>(s)];
        const SeatDiceCounts& seat = counts.seats[static_cast<size_t>(s)];
        const bool any = counts.Rolls(s) > 0;
        if (rows.drawnRow) rows.drawnRow->SetActive(any);
        if (rows.shownRow) rows.shownRow->SetActive(any);
        if (!any) continue;
        long long drawnSum = 0, shownSum = 0;
        for (size_t f = 0; f < 6; ++f) {
            if (rows.drawn[f]) rows.drawn[f]->text = std::to_string(seat.drawn[f]);
            if (rows.shown[f]) rows.shown[f]->text = std::to_string(seat.shown[f]);
            drawnSum += seat.drawn[f];
            shownSum += seat.shown[f];
        }
        if (rows.drawn[6]) rows.drawn[6]->text = std::to_string(drawnSum);
        if (rows.shown[6]) rows.shown[6]->text = std::to_string(shownSum);
        if (rows.dot) {
            // In this game a seat has one colour; over many games it has played them all.
            rows.dot->color = neutralDot;
            if (thisGameTable && ui && board && s < static_cast<int>(board->pieceColorSpritesIndex.size()))
                rows.dot->color = ui->CurrentColors()[static_cast<size_t>(board->pieceColorSpritesIndex[static_cast<size_t>(s)])];
        }
    }
    if (table.sentence) {
        const engine::FairDieTest test = engine::TestFairDie(counts.AllDrawn());
        std::string text = engine::FairDieSentence(test);
        if (thisGameTable && record->CurrentGame() == 0) text = "no roll in this game yet";
        table.sentence->text = text;
    }
}

}  // namespace ludo
