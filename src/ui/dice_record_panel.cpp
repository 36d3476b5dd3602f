/*
 * Fills the dice record panel: a table for this game, one for all games, and a line about the
 * online games. Refresh runs when the panel is enabled, and Update calls it again once the
 * record's version differs from the one last shown. FillTable writes the counts of both tables and
 * passes the drawn faces, summed over the seats, to Verdict and TestLine. Both run the same
 * fairness test on them, so the sentence and the p value rest on one result; the shown faces are
 * displayed but not tested.
 */
#include "ui/dice_record_panel.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/stats.hpp"
#include "engine/translate.hpp"
#include "game/game_board_setup.hpp"
#include "game/game_logic.hpp"
#include "stores/dice_record.hpp"
#include "ui/game_ui.hpp"
#include "ui/seat_texts.hpp"

namespace ludo {

using engine::Fill;
using engine::Tr;
using engine::TrN;

namespace {
// A p value as the tables print it: three places near the line between fair and uneven.
std::string PValue(double p, int places) {
    // Room to spare: a p value with three places, such as 0.012, takes five characters and the
    // terminating null.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", places, p);
    return buf;
}

// The fairness test's outcome over the online games' rolls, after their count.
std::string OnlineVerdict(const engine::FairDieTest& test) {
    if (!test.enoughRolls)
        return Fill(Tr("too few rolls to judge the dice yet (%s drawn, 30 needed)"), {std::to_string(test.rolls)});
    // Checked first, because a value such as 0.0004 would print as 0.000 at three places.
    if (test.p < 0.001) return Tr("the dice look uneven, unlike a fair die: p < 0.001");
    // Three places, as 0.004 would print as 0.00 with two.
    if (test.p < 0.01) return Fill(Tr("the dice look uneven, unlike a fair die: p = %s"), {PValue(test.p, 3)});
    return Fill(Tr("the dice behave like a fair die: p = %s"), {PValue(test.p, 2)});
}
}  // namespace

void DiceRecordPanel::Update() {
    // shownVersion_ starts at the largest value, so a record that has not been shown yet counts as
    // changed.
    if (record && record->Version() != shownVersion_) Refresh();
}

void DiceRecordPanel::Refresh() {
    if (!record) return;
    shownVersion_ = record->Version();
    // Index 0 is the Bright theme, also used when there is no ui to ask.
    const int theme = ui && ui->SelectedGameTheme() == GameTheme::Dark ? 1 : 0;
    if (background) background->color = panelColor[static_cast<size_t>(theme)];
    // Entries are not checked for null, so the list must hold only real texts.
    for (engine::UIText* t : inkTexts) t->color = ink[static_cast<size_t>(theme)];
    FillTable(thisGame, true);
    FillTable(allGames, false);
    if (onlineLine) {
        const engine::FairDieTest online = engine::TestFairDie(record->AllGames(true).AllDrawn());
        // This number only chooses the singular or plural form; the digits shown are made from
        // online.rolls.
        const unsigned long rolls = static_cast<unsigned long>(online.rolls);
        // TRANSLATORS: %1$s is the number of rolls, %2$s what the fairness test says of them.
        onlineLine->text = online.rolls == 0 ? Tr("Online games: no roll yet")
                                             : Fill(TrN("Online games: %1$s roll; %2$s", "Online games: %1$s rolls; %2$s", rolls),
                                                    {std::to_string(online.rolls), OnlineVerdict(online)});
    }
}

void DiceRecordPanel::FillTable(Table& table, bool thisGameTable) {
    const DiceCounts counts = thisGameTable ? record->ThisGame() : record->AllGames();
    for (int s = 0; s < 4; ++s) {
        SeatRows& rows = table.seats[static_cast<size_t>(s)];
        const SeatDiceCounts& seat = counts.seats[static_cast<size_t>(s)];
        // Judged by the drawn faces alone, which is enough because Record stores a drawn and a
        // shown face together or neither.
        const bool any = counts.Rolls(s) > 0;
        if (rows.drawnRow) rows.drawnRow->SetActive(any);
        if (rows.shownRow) rows.shownRow->SetActive(any);
        // The texts of a hidden row keep their old values; they are rewritten in the same call
        // that shows the row again.
        if (!any) continue;
        long long drawnSum = 0, shownSum = 0;
        for (size_t f = 0; f < 6; ++f) {
            if (rows.drawn[f]) rows.drawn[f]->text = std::to_string(seat.drawn[f]);
            if (rows.shown[f]) rows.shown[f]->text = std::to_string(seat.shown[f]);
            drawnSum += seat.drawn[f];
            shownSum += seat.shown[f];
        }
        if (rows.name) {
            // Seats count from 0 in the code and from 1 on screen. The colour's name replaces this
            // text only in this game's table, and only when the board has an entry for the seat.
            rows.name->text = Fill(Tr("Seat %d"), {std::to_string(s + 1)});
            if (thisGameTable && board && s < static_cast<int>(board->pieceColorSpritesIndex.size()))
                rows.name->text = ColourName(board->pieceColorSpritesIndex[static_cast<size_t>(s)]);
        }
        // Places 0 to 5 hold the faces 1 to 6, and place 6 their sum.
        if (rows.drawn[6]) rows.drawn[6]->text = std::to_string(drawnSum);
        if (rows.shown[6]) rows.shown[6]->text = std::to_string(shownSum);
        if (rows.dot) {
            // In this game a seat has one colour; over many games it has played them all.
            rows.dot->color = neutralDot;
            // Two lookups: the seat gives a colour index on the board, and that index gives the
            // colour in the current theme.
            if (thisGameTable && ui && board && s < static_cast<int>(board->pieceColorSpritesIndex.size()))
                rows.dot->color = ui->CurrentColors()[static_cast<size_t>(board->pieceColorSpritesIndex[static_cast<size_t>(s)])];
        }
    }
    // Game id 0 means that no roll of this game has been stored. All faces are then zero, and
    // Verdict answers with the "no roll" sentence.
    const FaceCounts drawn = thisGameTable && record->CurrentGame() == 0 ? FaceCounts{} : counts.AllDrawn();
    if (table.sentence)
        table.sentence->text = Verdict(drawn, thisGameTable ? Tr("No roll in this game yet") : Tr("No roll on this machine yet"));
    if (table.pValue) table.pValue->text = TestLine(drawn);
}

namespace {
// 1234567 as "1,234,567".
std::string Grouped(long long n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three: in 1234567 at i = 1 (six left) and i = 4 (three left). The test for i > 0 keeps
        // 123456 from starting with one. The number must not be negative, as its sign would be
        // counted as a digit.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}
}  // namespace

// The checks run from no rolls to too few to uneven, and fair is what remains. Having no rolls
// must be settled first, since the shares further down divide by their number.
std::string DiceRecordPanel::Verdict(const std::array<long long, 6>& drawn, const std::string& none) {
    const engine::FairDieTest test = engine::TestFairDie(drawn);
    if (test.rolls == 0) return none;
    if (!test.enoughRolls) return Fill(Tr("Too few rolls to judge yet: %s of 30"), {Grouped(test.rolls)});
    const auto [lo, hi] = std::minmax_element(drawn.begin(), drawn.end());
    char range[64];
    // With 1000 rolls, the rarest face drawn 152 times and the commonest 181 times, this gives
    // 15.2–18.1%. The dash takes three bytes in UTF-8, and the buffer has room for it.
    std::snprintf(range, sizeof range, "%.1f\u2013%.1f%%", 100.0 * static_cast<double>(*lo) / static_cast<double>(test.rolls),
                  100.0 * static_cast<double>(*hi) / static_cast<double>(test.rolls));
    const unsigned long rolls = static_cast<unsigned long>(test.rolls);
    // TRANSLATORS: %1$s is the number of rolls, %2$s the range of the faces' shares, as "15.2–18.1%".
    if (test.p < 0.01)
        return Fill(TrN("These dice look uneven: %1$s roll, faces %2$s", "These dice look uneven: %1$s rolls, faces %2$s", rolls),
                    {Grouped(test.rolls), range});
    // TRANSLATORS: %1$s is the number of rolls, %2$s the range of the faces' shares, as "15.2–18.1%".
    return Fill(TrN("Your dice look fair: %1$s roll, each face %2$s", "Your dice look fair: %1$s rolls, each face %2$s", rolls),
                {Grouped(test.rolls), range});
}

std::string DiceRecordPanel::TestLine(const std::array<long long, 6>& drawn) {
    const engine::FairDieTest test = engine::TestFairDie(drawn);
    // The empty text also clears a p value left from an earlier refresh.
    if (!test.enoughRolls) return "";
    if (test.p < 0.001) return Tr("chi-square test against a fair die: p < 0.001");
    // Three places near the line between fair and uneven, so the two never seem to disagree.
    return Fill(Tr("chi-square test against a fair die: p = %s"), {PValue(test.p, test.p < 0.1 ? 3 : 2)});
}

}  // namespace ludo
