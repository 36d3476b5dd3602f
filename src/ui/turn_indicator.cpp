#include "ui/turn_indicator.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/translate.hpp"
#include "engine/tap.hpp"
#include "game/game_board_setup.hpp"
#include "game/game_dice.hpp"
#include "game/game_logic.hpp"
#include "game/prefabs.hpp"
#include "ui/game_ui.hpp"
#include "ui/seat_names.hpp"

namespace ludo {

using engine::N_;

namespace {
// The centre of each corner's yard, on the board (board units), corner 1 bottom left, clockwise.
constexpr engine::Vec2 kYards[4] = {{-1.62f, -1.62f}, {-1.62f, 1.62f}, {1.62f, 1.62f}, {1.62f, -1.62f}};

void SetShown(engine::SceneObject* obj, bool shown) {
    if (obj && obj->ActiveSelf() != shown) obj->SetActive(shown);
}
}  // namespace

void TurnIndicator::ShowNoMove(int seat) {
    if (!boardSetup) return;
    const int corner = boardSetup->CornerOfSeat(seat);
    if (corner < 1 || corner > 4) return;
    noteUntil[corner - 1] = scene().Time() + noMoveSeconds;
    scene().WakeAt(noteUntil[corner - 1]);  // the note goes then, whatever else is running
    Update();  // shown in the frame of the roll's end, not the next one
}

void TurnIndicator::ShowExtraRoll(int seat) {
    if (!boardSetup) return;
    const int corner = boardSetup->CornerOfSeat(seat);
    if (corner < 1 || corner > 4) return;
    extraRollUntil[corner - 1] = scene().Time() + extraRollSeconds;
    scene().WakeAt(extraRollUntil[corner - 1]);
    Update();
}

int TurnIndicator::GlowingCorner() const { return yardMarker && yardMarker->ActiveInHierarchy() ? glowing_ : 0; }

void TurnIndicator::Update() {
    const int seats = gameLogic ? gameLogic->PlayerCountValue() : 0;
    const bool inGame = gameplayBoard && gameplayBoard->ActiveInHierarchy() && seats > 0 && !gameLogic->GlobalPieces().empty();
    // The glow stays off once only one seat is left to play.
    const bool over = inGame && static_cast<int>(gameLogic->WinnerIndexList().size()) >= seats - 1;
    glowing_ = 0;
    if (inGame && !over) {
        const int turn = gameLogic->TurnIndex();
        glowing_ = boardSetup->CornerOfSeat(turn);
        const engine::Vec2 yard = kYards[glowing_ - 1];
        yardMarker->localPosition = {yard.x, yard.y, 0};
        if (yardGlow) yardGlow->color = gameUI->CurrentColors()[boardSetup->pieceColorSpritesIndex[turn]];
    }
    SetShown(yardMarker, glowing_ != 0);

    std::array<int, 4> seatOfCorner{-1, -1, -1, -1};
    if (inGame)
        for (int s = 0; s < seats; ++s) seatOfCorner[boardSetup->CornerOfSeat(s) - 1] = s;
    const bool withBot = inGame && gameLogic->CurrentGameType() == GameType::WithBot;
    const bool online = inGame && gameLogic->CurrentGameType() == GameType::Online;
    const bool local = inGame && gameLogic->CurrentGameType() == GameType::Local;
    const double now = scene().Time();
    for (int c = 0; c < 4; ++c) {
        const bool note = seatOfCorner[c] >= 0 && now < noteUntil[c];
        if (!inGame) noteUntil[c] = extraRollUntil[c] = 0;  // a note never outlives its game
        SetShown(noMoveNotes[c], note);
        if (note) PlaceNote(*noMoveNotes[c], c + 1, 6);
        // The "No move" note of a later roll takes its place.
        const bool extra = seatOfCorner[c] >= 0 && now < extraRollUntil[c] && !note;
        SetShown(extraRollNotes[c], extra);
        // In pass-and-play a seat shows the name it was given, if any.
        std::string says;
        if (withBot && seatOfCorner[c] >= 0) says = seatOfCorner[c] == 0 ? engine::TrC("seat label", "You") : engine::TrC("seat label", "Bot");
        if (online && seatOfCorner[c] >= 0) says = onlineLabels[static_cast<size_t>(seatOfCorner[c])];
        if (local && names && seatOfCorner[c] >= 0)
            says = names->NameOf(static_cast<PlayerColor>(boardSetup->pieceColorSpritesIndex[seatOfCorner[c]]));
        // The note takes the label's place while it shows, and so does "+1 roll" a name's.
        const bool label = !says.empty() && !note && !(local && extra);
        engine::UIText* text = seatLabels[c];
        if (!text) continue;
        SetShown(&text->gameObject(), label);
        if (!label) continue;
        if (text->text != says) text->text = says;
        // "You" and "Bot" keep their own room; a name gets what it needs of the room to the middle of
        // the canvas (the next corner's name stands across it) or, beside the board, to its edge,
        // and a smaller face where that is short.
        if (auto* rect = text->gameObject().GetComponent<engine::UIRect>()) {
            rect->size.x = 54;
            text->fontSize = 17;
            if (local) {
                float dieHalf = 0;
                const float fromMiddle = std::abs(DieCentre(c + 1, dieHalf).x);
                const float room = BesideTheBoard(c + 1) ? scene().CanvasWidth() / 2 - fromMiddle - dieHalf - 12
                                                         : fromMiddle - dieHalf - 9;
                rect->size.x = std::clamp(room, 54.0f, 132.0f);
                text->fontSize = 15;
                while (text->fontSize > 11 && engine::CharsThatFit(rect->size, text->fontSize, text->bold) < says.size())
                    text->fontSize -= 1;
            }
        }
        Place(text->gameObject(), c + 1);
        // A name starts at its die, on whichever side of it the label stands.
        float dieHalf = 0;
        const bool rightOfDie = text->gameObject().localPosition.x > DieCentre(c + 1, dieHalf).x;
        text->align = !local ? engine::UIText::Align::Center : rightOfDie ? engine::UIText::Align::Left : engine::UIText::Align::Right;
    }
    // "+1 roll" beyond the label, so both read.
    for (int c = 0; c < 4; ++c)
        if (extraRollNotes[c] && extraRollNotes[c]->ActiveSelf()) PlaceNote(*extraRollNotes[c], c + 1, LabelGap(c + 1));

    // The user's die is lit for a tap: against bots seat 0's, online any seat's played here.
    bool yourTurn = false;
    if (inGame && !over && gameLogic->CurrentGameType() != GameType::Local &&
        gameLogic->IsPlayedHere(gameLogic->TurnIndex())) {
        const int corner = boardSetup->CornerOfSeat(gameLogic->TurnIndex());
        const GameDice* die = corner >= 1 && corner <= 4 && dice[corner - 1] ? dice[corner - 1]->GetComponent<GameDice>() : nullptr;
        yourTurn = die && die->gameObject().ActiveInHierarchy() && die->diceCollider && die->diceCollider->enabled &&
                   !(extraRollNotes[corner - 1] && extraRollNotes[corner - 1]->ActiveSelf());
        if (yourTurn && yourTurnPill) PlaceNote(*yourTurnPill, corner, LabelGap(corner));
    }
    SetShown(yourTurnPill, yourTurn);
    PlaceRanks(seatOfCorner);
}

void TurnIndicator::PlaceRanks(const std::array<int, 4>& seatOfCorner) {
    const std::vector<int>* winners = gameLogic ? &gameLogic->WinnerIndexList() : nullptr;
    for (int c = 0; c < 4; ++c) {
        engine::UIText* text = rankLabels[c];
        if (!text) continue;
        int place = 0;  // 1 for the first seat home, 0 while a seat plays on
        if (winners && seatOfCorner[c] >= 0)
            for (size_t i = 0; i < winners->size(); ++i)
                if ((*winners)[i] == seatOfCorner[c]) place = static_cast<int>(i) + 1;
        // A die beside the board has the room for its seat's rank; over or under the board the
        // badge on the yard says it alone.
        const bool shown = place > 0 && BesideTheBoard(c + 1);
        SetShown(&text->gameObject(), shown);
        if (!shown) continue;
        // TRANSLATORS: the place a seat finished in, shown beside its die.
        const char* ordinals[] = {N_("1st"), N_("2nd"), N_("3rd"), N_("4th")};
        const std::string says = engine::Tr(ordinals[std::min(place, 4) - 1]);
        if (text->text != says) text->text = says;
        Place(text->gameObject(), c + 1);
        // Under the seat's label, or where it would stand.
        text->gameObject().localPosition.y -= 28;
    }
}

bool TurnIndicator::BesideTheBoard(int corner) const {
    const engine::SceneObject* die = dice[corner - 1];
    return die && std::abs(die->localPosition.x) > kBoardSize / 2;
}

void TurnIndicator::PlaceNote(engine::SceneObject& note, int corner, float gap) const {
    Place(note, corner, gap);
    if (!BesideTheBoard(corner)) return;
    // Beside the board the room is under the die: the label and the rank keep its outer side.
    const engine::Vec3 s = gameplayBoard->localScale;
    const engine::SceneObject* die = dice[corner - 1];
    const engine::Vec2 centre = engine::Scene::WorldToCanvas(
        {gameplayBoard->localPosition.x + s.x * die->localPosition.x, gameplayBoard->localPosition.y + s.y * die->localPosition.y});
    const float dieHalf = engine::Scene::WorldToCanvas({kDiceSize * s.y / 2, 0}).x;
    const auto* rect = note.GetComponent<engine::UIRect>();
    const float half = rect ? rect->size.y / 2 : 0;
    note.localPosition = {centre.x, centre.y - dieHalf - 6 - half, 0};
}

float TurnIndicator::LabelGap(int corner) const {
    const engine::UIText* label = seatLabels[corner - 1];
    if (!label || !label->gameObject().ActiveSelf()) return 6;
    const auto* rect = label->gameObject().GetComponent<engine::UIRect>();
    return 6 + (rect ? rect->size.x : 0) + 6;
}

engine::Vec2 TurnIndicator::DieCentre(int corner, float& dieHalf) const {
    dieHalf = 0;
    const engine::SceneObject* die = dice[corner - 1];
    if (!die || !gameplayBoard) return {};
    const engine::Vec3 s = gameplayBoard->localScale;
    const engine::Vec2 world{gameplayBoard->localPosition.x + s.x * die->localPosition.x,
                             gameplayBoard->localPosition.y + s.y * die->localPosition.y};
    dieHalf = engine::Scene::WorldToCanvas({kDiceSize * s.x / 2, 0}).x;
    return engine::Scene::WorldToCanvas(world);
}

void TurnIndicator::Place(engine::SceneObject& uiObject, int corner, float gap, int rowsDown) const {
    if (!dice[corner - 1] || !gameplayBoard) return;
    // Beside the die, on the side towards the middle of the screen, wherever the board is scaled.
    float dieHalf = 0;
    const engine::Vec2 centre = DieCentre(corner, dieHalf);
    const auto* rect = uiObject.GetComponent<engine::UIRect>();
    const float half = rect ? rect->size.x / 2 : 0;
    // A die beside the board has its words on its outer side, away from the board.
    const float inwards = (centre.x < 0 ? 1.0f : -1.0f) * (BesideTheBoard(corner) ? -1.0f : 1.0f);
    const float down = rect ? rect->size.y * static_cast<float>(rowsDown) : 0;
    uiObject.localPosition = {centre.x + inwards * (dieHalf + gap + half), centre.y - down, 0};
}

}  // namespace ludo
