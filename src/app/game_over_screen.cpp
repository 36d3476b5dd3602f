// The game-over screen: the title on its plate, the headline, the rows of ranks with the seats'
// digits under them, Home and Play again, and the confetti for a user who wins.
#include <string>

#include "app/canvas_parts.hpp"
#include "app/game_scene.hpp"
#include "app/game_scene_screens.hpp"
#include "engine/translate.hpp"
#include "ui/game_ui.hpp"

namespace ludo::app {

using namespace canvas;
using engine::Tr;

using engine::Color;
using engine::Scene;
using engine::SceneObject;

engine::UIButton& BuildGameOverScreen(Scene& scene, SceneObject& canvas, GameUI& ui, SceneLook& look, AudioFX* audio) {
    SceneObject& over = scene.CreateObject("GameOverScreen", &canvas);
    ui.gameOverScreenPanel = &over;
    engine::UIImage& panel = Image(scene, "Panel", &over, {0, -40}, {430, 600}, "panel.svg");
    panel.raycastTarget = true;  // the screen takes every tap that misses its buttons
    look.gameOverPanel = &panel;
    ui.gameOverTitielImageRect =
        Image(scene, "GameOverTitle", &over, {0, 262}, {300, 300}, "gameover_title.svg").gameObject().GetComponent<engine::UIRect>();
    // The title reads on a dark plate, whatever the theme behind it.
    Image(scene, "GameOverTitlePlate", &over, {0, 262}, {340, 72}, "title_ribbon.svg");
    Text(scene, "GameOverText", &over, {0, 264}, {320, 60}, Tr("GAME OVER"), 44, Hex(0xFFFFFF), true);
    // The headline sits on a plate of the panel's own colour, so the rays never run behind it.
    look.panelPlates.push_back(&Image(scene, "GameOverHeadlinePlate", &over, {0, 188}, {330, 56}, "note.svg"));
    ui.gameOverHeadline = &Text(scene, "GameOverHeadline", &over, {0, 198}, {320, 32}, "", 26, kInkLight, true);
    look.texts.push_back(ui.gameOverHeadline);
    ui.gameOverKindWord = &Text(scene, "GameOverKindWord", &over, {0, 172}, {320, 20}, "", 15, kInkLight);
    look.texts.push_back(ui.gameOverKindWord);

    // Rows of rank and colour on a white plate, so they read on every seat's tint; the user's row
    // says so. The seat left on the board has the last row, stacked right below the winners'; the
    // seats' digits come after.
    struct ResultRow {
        SceneObject* row;
        engine::UIText* text;
        SceneObject* you;
        engine::UIText* seat;
    };
    constexpr float kRowHeight = 64, kRowGap = 4;
    SceneObject& rows = Rect(scene, "ResultRows", &over, {0, 0}, {360, 330});
    auto& stack = rows.AddComponent<engine::VerticalLayout>();
    stack.top = 156;
    stack.spacing = kRowGap;
    auto resultRow = [&](const std::string& name) {
        engine::UIImage& row = Image(scene, name, &rows, {0, 0}, {360, kRowHeight}, "winner_row.svg");
        SceneObject& medal = Rect(scene, "Medal", &row.gameObject(), {-148, 2}, {50, 50});
        Image(scene, "MedalImage", &medal, {0, 0}, {50, 50}, "winner_medal.svg");
        Image(scene, "MedalRank", &medal, {0, 3}, {46, 46}, "rank_1.svg");
        engine::UIImage& plate = Image(scene, "Plate", &row.gameObject(), {30, 4}, {284, 44}, "note.svg");
        engine::UIText& text = Text(scene, "RankText", &plate.gameObject(), {-18, 0}, {156, 40}, "", 24, Hex(0x263238), true);
        // The seat's number, as the digits under the rows give it.
        engine::UIImage& chip = Image(scene, "SeatChip", &plate.gameObject(), {-119, 0}, {42, 22}, "note.svg");
        chip.color = Hex(0xDDE3E7);
        engine::UIText& seat = Text(scene, "SeatNumber", &chip.gameObject(), {0, 1}, {40, 18}, "", 11, Hex(0x37474F), true);
        engine::UIImage& you = Image(scene, "YouTag", &plate.gameObject(), {100, 0}, {70, 30}, "note.svg");
        you.color = Hex(0x263238);
        // TRANSLATORS: the tag on the user's own row of the results.
        Text(scene, "YouText", &you.gameObject(), {0, 1}, {66, 26}, Tr("YOU"), 16, Hex(0xFFFFFF), true);
        you.gameObject().SetActive(false);
        return ResultRow{&row.gameObject(), &text, &you.gameObject(), &seat};
    };
    for (int k = 0; k < 3; ++k) {
        const ResultRow r = resultRow("WinnerRow" + std::to_string(k + 1));
        ui.winnerRowTexts.push_back(r.text);
        ui.winnerRowYouTags.push_back(r.you);
        ui.winnerRowSeatNumbers.push_back(r.seat);
        ui.winnerListArray.push_back(r.row);
    }
    const ResultRow last = resultRow("LastPlaceRow");
    last.row->SetActive(false);
    ui.lastPlaceRow = last.row;
    ui.lastPlaceRowText = last.text;
    ui.lastPlaceYouTag = last.you;
    ui.lastPlaceSeatNumber = last.seat;
    Rect(scene, "ResultRowsGap", &rows, {0, 0}, {360, 8});
    look.texts.push_back(&Text(scene, "WinnerListCaption", &rows, {0, 0}, {360, 20}, Tr("WINNERS' SEATS, IN ORDER"), 12, kInkLight, true));
    ui.winnerListText = &Text(scene, "WinnerListText", &rows, {0, 0}, {360, 26}, "", 20, kInkLight, true);
    look.texts.push_back(ui.winnerListText);
    engine::UIButton& overHome = Button(scene, "GameOverHomeButton", &over, {-80, -220}, 84, "home_button.svg", audio);
    overHome.onClick.push_back([&ui] { ui.OnClickHome(); });
    engine::UIButton& again = Button(scene, "PlayAgainButton", &over, {80, -220}, 84, "play_again_button.svg", audio);
    again.onClick.push_back([&ui] { ui.OnClickPlayAgain(); });
    // TRANSLATORS: under the button back to the selection screen.
    look.texts.push_back(&Text(scene, "GameOverHomeCaption", &over, {-80, -276}, {120, 22}, Tr("Home"), 16, kInkLight, true));
    look.texts.push_back(&Text(scene, "PlayAgainCaption", &over, {80, -276}, {140, 22}, Tr("Play again"), 16, kInkLight, true));
    for (int r = 1; r <= 3; ++r) ui.medalSprites.push_back(Art("rank_" + std::to_string(r) + ".svg", {46, 46}));
    ui.plainMedal = Art("seat_dot.svg", {50, 50});
    // Paper in the seats' colours over the screen, for a user who wins; taps go through it.
    SceneObject& confetti = scene.CreateObject("Confetti", &over);
    for (int i = 0; i < 36; ++i)
        Flat(scene, "Paper" + std::to_string(i), &confetti, {0, 500}, {i % 3 == 0 ? 10.0f : 7.0f, i % 3 == 0 ? 6.0f : 12.0f},
             Color{1, 1, 1, 1});
    confetti.SetActive(false);
    ui.confetti = &confetti;
    return overHome;
}

}  // namespace ludo::app
