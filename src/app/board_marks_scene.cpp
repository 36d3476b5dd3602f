/*
 * Creates the marks switched off and hands pointers to them to a BoardMarks component or to the
 * turn indicator, which hold them from then on. Discs and sparks hang under one holder on the
 * board setup object, the empty yards under the gameplay board and the pills under the in-game
 * controls. Last, a callback on the watch ties captures to the marks. The board, the turn
 * indicator and the controls must therefore exist before the build runs.
 */
#include "app/board_marks_scene.hpp"

#include <string>

#include "app/board_builder.hpp"
#include "app/canvas_parts.hpp"
#include "app/game_scene.hpp"
#include "engine/translate.hpp"
#include "game/game_board_setup.hpp"
#include "game/game_logic.hpp"
#include "ui/board_marks.hpp"
#include "ui/game_ui.hpp"
#include "ui/game_watch.hpp"
#include "ui/keyboard_play.hpp"
#include "ui/turn_indicator.hpp"

namespace ludo::app {

using namespace canvas;
using engine::SceneObject;

namespace {

// A disc with a number on it, on the board over the pieces (board units).
SceneObject& NumberDisc(engine::Scene& scene, const std::string& name, SceneObject& parent, float size,
                        engine::Color disc, engine::Color ink, int order) {
    SceneObject& o = scene.CreateObject(name, &parent);
    auto& picture = o.AddComponent<engine::SpriteRenderer>();
    picture.sprite = {"art/seat_dot.svg", {size, size}};
    picture.color = disc;
    picture.sortingLayer = "Badges";
    picture.orderInLayer = order;
    SceneObject& label = scene.CreateObject("Number", &o);
    label.AddComponent<engine::UIRect>().size = {size, size};
    auto& text = label.AddComponent<engine::UIText>();
    text.fontSize = size * 0.62f;
    text.color = ink;
    text.bold = true;
    auto& world = label.AddComponent<engine::WorldText>();
    world.sortingLayer = "Badges";
    // One step above the disc, or the number could end up behind it: a disc at order 4 has its
    // number at order 5.
    world.orderInLayer = order + 1;
    o.SetActive(false);
    return o;
}

// A pill beside a die, on the in-game controls.
SceneObject& Pill(engine::Scene& scene, const std::string& name, SceneObject& parent, const std::string& word,
                  engine::Color colour, float width) {
    engine::UIImage& pill = Image(scene, name, &parent, {0, 0}, {width, 30}, "pill.svg");
    pill.color = colour;
    Text(scene, "Word", &pill.gameObject(), {0, 1}, {width - 8, 24}, word, 15, Hex(0xFFFFFF), true);
    pill.gameObject().SetActive(false);
    return pill.gameObject();
}

}  // namespace

BoardMarks& BuildBoardMarks(engine::Scene& scene, BoardObjects& board, GameUI& ui, SceneLook& look, KeyboardPlay& keys,
                            GameWatch& watch) {
    (void)look;
    SceneObject& holder = scene.CreateObject("BoardMarks", board.boardSetupObject);
    BoardMarks& marks = holder.AddComponent<BoardMarks>();
    marks.gameLogic = board.gameLogic;
    marks.boardSetup = board.boardSetup;
    marks.gameUI = &ui;
    marks.keyboard = &keys;
    marks.gameplayBoard = board.gameplayBoard;

    for (size_t i = 0; i < marks.countBadges.size(); ++i)
        marks.countBadges[i] = &NumberDisc(scene, "CountBadge" + std::to_string(i + 1), holder, 0.19f,
                                           engine::Color{1, 1, 1, 1}, Hex(0xFFFFFF), 4);
    // Orders 6 and 7 lie above the count badges' 4 and 5, so where the two overlap the key number
    // is on top.
    for (size_t k = 0; k < marks.keyNumbers.size(); ++k) {
        SceneObject& key = NumberDisc(scene, "KeyNumber" + std::to_string(k + 1), holder, 0.19f, Hex(0x263238),
                                      Hex(0xFFFFFF), 6);
        // Child 0 is the "Number" label, the only child NumberDisc creates. Slot 0 reads "1", slot
        // 1 reads "2".
        key.Child(0)->GetComponent<engine::UIText>()->text = std::to_string(k + 1);
        marks.keyNumbers[k] = &key;
    }
    // Over the board picture, under the pieces' layers; a seat nobody plays has no pieces anyway.
    for (int c = 0; c < 4; ++c) {
        SceneObject& yard = scene.CreateObject("EmptyYard" + std::to_string(c + 1), board.gameplayBoard);
        auto& picture = yard.AddComponent<engine::SpriteRenderer>();
        picture.sprite = {"art/yard_empty_bright.svg", {2.16f, 2.16f}};
        picture.sortingLayer = "Board";
        picture.orderInLayer = 3;
        yard.SetActive(false);
        marks.emptyYards[static_cast<size_t>(c)] = &yard;
    }
    // Bright first, dark second. Both have the same size, so changing one for the other keeps the
    // yard's extent.
    marks.emptyYardSprites = {engine::Sprite{"art/yard_empty_bright.svg", {2.16f, 2.16f}},
                              engine::Sprite{"art/yard_empty_dark.svg", {2.16f, 2.16f}}};
    SceneObject& burst = scene.CreateObject("CaptureBurst", &holder);
    for (int i = 0; i < 10; ++i) {
        auto& spark = scene.CreateObject("Spark" + std::to_string(i), &burst).AddComponent<engine::SpriteRenderer>();
        spark.sprite = {"art/seat_dot.svg", {0.13f, 0.13f}};
        spark.sortingLayer = "Badges";
        spark.orderInLayer = 8;
    }
    // The sparks are not switched off one by one; their parent is the single switch for all ten.
    burst.SetActive(false);
    marks.burst = &burst;

    // "Your turn" and "+1 roll" by the dice, on the in-game controls.
    TurnIndicator& turn = *ui.turnIndicator;
    SceneObject* controls = ui.gameplayScreen;
    turn.yourTurnPill = &Pill(scene, "YourTurn", *controls, engine::Tr("Your turn"), Hex(0x2E7D32), 96);
    for (int c = 0; c < 4; ++c)
        turn.extraRollNotes[static_cast<size_t>(c)] =
            &Pill(scene, "ExtraRoll" + std::to_string(c + 1), *controls, engine::Tr("+1 roll"), Hex(0xF57C00), 84);

    // The callback keeps references to the marks and the indicator and a copy of the logic
    // pointer, so all three must live as long as the watch can report captures. Whether the roll
    // repeats is asked at the moment of the capture, and the note goes to the seat whose turn it
    // is then, not to the reported seat.
    watch.onCapture.push_back([&marks, &turn, logic = board.gameLogic](int seat, int pieceID) {
        marks.ShowCapture(seat, pieceID);
        if (logic->RollsAgain()) turn.ShowExtraRoll(logic->TurnIndex());
    });
    return marks;
}

}  // namespace ludo::app
