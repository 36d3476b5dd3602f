#include "ui/dice_record_panel.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/stats.hpp"
#include "game/game_board_setup.hpp"
#include "game/game_logic.hpp"
#include "stores/dice_record.hpp"
#include "ui/game_ui.hpp"

namespace ludo {

namespace {
constexpr const char* kColorNames[4] = {"Red", "Blue", "Green", "Yellow"};  // by PlayerColor
}  // namespace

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
        if (rows.name) {
            rows.name->text = "Seat " + std::to_string(s + 1);
            if (thisGameTable && board && s < static_cast<int>(board->pieceColorSpritesIndex.size()))
                rows.name->text = kColorNames[board->pieceColorSpritesIndex[static_cast<size_t>(s)] & 3];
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
    const FaceCounts drawn = thisGameTable && record->CurrentGame() == 0 ? FaceCounts{} : counts.AllDrawn();
    if (table.sentence)
        table.sentence->text = Verdict(drawn, thisGameTable ? "No roll in this game yet" : "No roll on this machine yet");
    if (table.pValue) table.pValue->text = TestLine(drawn);
}

namespace {
// 1234567 as "1,234,567".
std::string Grouped(long long n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}
}  // namespace

std::string DiceRecordPanel::Verdict(const std::array<long long, 6>& drawn, const std::string& none) {
    const engine::FairDieTest test = engine::TestFairDie(drawn);
    if (test.rolls == 0) return none;
    if (!test.enoughRolls) return "Too few rolls to judge yet: " + Grouped(test.rolls) + " of 30";
    const auto [lo, hi] = std::minmax_element(drawn.begin(), drawn.end());
    char range[64];
    std::snprintf(range, sizeof range, "%.1f\u2013%.1f%%", 100.0 * static_cast<double>(*lo) / static_cast<double>(test.rolls),
                  100.0 * static_cast<double>(*hi) / static_cast<double>(test.rolls));
    if (test.p < 0.01) return "These dice look uneven: " + Grouped(test.rolls) + " rolls, faces " + range;
    return "Your dice look fair: " + Grouped(test.rolls) + " rolls, each face " + range;
}

std::string DiceRecordPanel::TestLine(const std::array<long long, 6>& drawn) {
    const engine::FairDieTest test = engine::TestFairDie(drawn);
    if (!test.enoughRolls) return "";
    char buf[96];
    if (test.p < 0.001)
        std::snprintf(buf, sizeof buf, "chi-square test against a fair die: p < 0.001");
    else  // three places near the line between fair and uneven, so the two never seem to disagree
        std::snprintf(buf, sizeof buf, "chi-square test against a fair die: p = %.*f", test.p < 0.1 ? 3 : 2, test.p);
    return buf;
}

}  // namespace ludo
