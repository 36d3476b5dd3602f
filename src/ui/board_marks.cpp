/*
 * Draws reading aids over the board from the state of the rules engine, without changing that
 * state. Each Update first decides whether a game is on the board, then places the count badges,
 * key numbers and empty yards again, reusing a fixed set of scene objects and hiding those it does
 * not need. ShowCapture stands apart: it is called at a capture and starts tweens, and Update
 * hides the burst once burstUntil_ has passed or the game has gone.
 */
#include "ui/board_marks.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "engine/tween.hpp"
#include "game/game_board_setup.hpp"
#include "game/game_logic.hpp"
#include "game/game_piece.hpp"
#include "ui/game_ui.hpp"
#include "ui/keyboard_play.hpp"

namespace ludo {

namespace {
// The centre of each corner's home square, on the board (board units), corner 1 bottom left, clockwise.
constexpr engine::Vec2 kHomes[4] = {{-1.62f, -1.62f}, {-1.62f, 1.62f}, {1.62f, 1.62f}, {1.62f, -1.62f}};
// Where a mark sits on its cell or piece: the upper right, clear of the piece's own mark.
constexpr engine::Vec2 kMarkOffset{0.12f, 0.12f};

// Accepts null, so slots left unset need no check at the call, and touches the object only on a
// real change, since Update asks for the same state again and again.
void SetShown(engine::SceneObject* obj, bool shown) {
    if (obj && obj->ActiveSelf() != shown) obj->SetActive(shown);
}

// The words belong to the mark's first child; a mark without children or without a text there is
// left as it is.
void SetText(engine::SceneObject& mark, const std::string& words) {
    if (mark.ChildCount() == 0) return;
    if (auto* text = mark.Child(0)->GetComponent<engine::UIText>())
        if (text->text != words) text->text = words;
}

// Where a piece stands now, in its parent's units, with its offset within a shared cell.
engine::Vec2 PieceSpot(const GamePiece& piece) {
    engine::Vec2 at = piece.movePart->localPosition.xy();
    if (piece.scalePart) at = at + piece.scalePart->localPosition.xy();
    return at;
}
}  // namespace

// Call this while the caught piece still has its cell index and position and the turn is still the
// capturing seat's: both are read here to find the place and the colour.
void BoardMarks::ShowCapture(int seat, int pieceID) {
    if (!burst || !gameLogic || !gameUI) return;
    GamePiece* caught = nullptr;
    for (engine::SceneObject* obj : gameLogic->GlobalPieces()) {
        auto* piece = obj->GetComponentInChildren<GamePiece>();
        if (piece && piece->playerID == seat && piece->pieceID == pieceID) caught = piece;
    }
    if (!caught) return;
    // At the capturing piece, which has just stopped there; in the colour of its seat.
    const int taker = gameLogic->TurnIndex();
    // The caught piece's own spot serves if no piece of the capturing seat is found on the same
    // cell.
    engine::Vec2 at = caught->movePart->localPosition.xy();
    for (engine::SceneObject* obj : gameLogic->GlobalPieces()) {
        auto* piece = obj->GetComponentInChildren<GamePiece>();
        if (piece && piece->playerID == taker && piece->currentGlobalIndex == caught->currentGlobalIndex)
            at = piece->movePart->localPosition.xy();
    }
    // Two lookups: the seat gives a colour index, and that index picks from the current theme's
    // colours.
    const engine::Color colour = gameUI->CurrentColors()[boardSetup->pieceColorSpritesIndex[taker]];
    engine::Tweens& tweens = scene().tweens();
    burst->SetActive(true);
    const int n = burst->ChildCount();
    for (int i = 0; i < n; ++i) {
        engine::SceneObject& spark = *burst->Child(i);
        // A second capture may come before the first burst has ended; the old tweens would go on
        // pulling the spark, so they go before it is reset.
        tweens.Cancel(spark);
        spark.localPosition = {at.x, at.y, 0};
        spark.localScale = {1, 1, 1};
        auto* picture = spark.GetComponent<engine::SpriteRenderer>();
        if (picture) picture->color = colour;
        // Spreads the sparks evenly over a full turn: with 8 children, number 2 gets a quarter
        // turn, about 1.57, and flies 0.42 straight up.
        const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        const engine::Vec3 out{at.x + 0.42f * std::cos(angle), at.y + 0.42f * std::sin(angle), 0};
        tweens.MoveLocal(spark, out, burstSeconds).SetEase(engine::Ease::OutQuad);
        tweens.Scale(spark, {0.2f, 0.2f, 1}, burstSeconds).SetEase(engine::Ease::InQuad);
        if (picture) tweens.ColorTo(spark, picture->color, {colour.r, colour.g, colour.b, 0}, burstSeconds);
    }
    // Only Update hides the burst, so the scene is asked to wake at the very time Update compares
    // with.
    burstUntil_ = scene().Time() + burstSeconds;
    scene().WakeAt(burstUntil_);
}

// Asks for the state in the hierarchy, so a badge that is itself active under a hidden parent does
// not count.
int BoardMarks::CountBadgesShown() const {
    int shown = 0;
    for (const engine::SceneObject* badge : countBadges)
        if (badge && badge->ActiveInHierarchy()) ++shown;
    return shown;
}

void BoardMarks::Update() {
    // The null checks come first because the later terms call through these pointers; the Show
    // methods rely on them having passed.
    const bool inGame = gameplayBoard && gameplayBoard->ActiveInHierarchy() && gameLogic &&
                        gameLogic->PlayerCountValue() > 0 && !gameLogic->GlobalPieces().empty();
    if (burst && burst->ActiveSelf() && (!inGame || scene().Time() >= burstUntil_)) burst->SetActive(false);
    // Runs before the early return because it also hides the yards when no game is on.
    ShowYards(inGame);
    if (!inGame) {
        for (engine::SceneObject* badge : countBadges) SetShown(badge, false);
        for (engine::SceneObject* number : keyNumbers) SetShown(number, false);
        return;
    }
    ShowCounts();
    ShowKeyNumbers();
}

void BoardMarks::ShowCounts() {
    // Pieces at rest, by cell and seat; a piece on its way is counted where it stops.
    struct Stack {
        int cell;
        int seat;
        int count;
        // Place of the first piece found in the stack; the badge is set from it.
        engine::Vec2 at;
    };
    std::vector<Stack> stacks;
    for (engine::SceneObject* obj : gameLogic->GlobalPieces()) {
        auto* piece = obj->GetComponentInChildren<GamePiece>();
        if (!piece || piece->IsOnHome() || piece->currentGlobalIndex < 0) continue;
        if (scene().tweens().IsTweening(*piece->movePart)) continue;
        bool found = false;
        // Cell and seat must both match: two pieces of seat 0 and one of seat 1 on cell 12 make
        // two stacks, with counts 2 and 1, and only the first gets a badge.
        for (Stack& s : stacks)
            if (s.cell == piece->currentGlobalIndex && s.seat == piece->playerID) {
                ++s.count;
                found = true;
            }
        if (!found) stacks.push_back({piece->currentGlobalIndex, piece->playerID, 1, piece->movePart->localPosition.xy()});
    }
    size_t used = 0;
    for (const Stack& s : stacks) {
        // Badges are handed out in the order the stacks were found, and used moves on only when
        // one is taken. Four seats with four pieces each form at most eight pairs, as many as
        // there are badges.
        if (s.count < 2 || used >= countBadges.size() || !countBadges[used]) continue;
        engine::SceneObject& badge = *countBadges[used++];
        badge.localPosition = {s.at.x + kMarkOffset.x, s.at.y + kMarkOffset.y, 0};
        if (auto* disc = badge.GetComponent<engine::SpriteRenderer>())
            disc->color = gameUI->CurrentColors()[boardSetup->pieceColorSpritesIndex[s.seat]];
        SetText(badge, std::to_string(s.count));
        SetShown(&badge, true);
    }
    // Hides what an earlier frame may have shown, such as the badge of a stack that has since
    // split up.
    for (size_t i = used; i < countBadges.size(); ++i) SetShown(countBadges[i], false);
}

void BoardMarks::ShowKeyNumbers() {
    std::vector<GamePiece*> choices;
    // While the keys are not in use the list stays empty, and the loop below then hides every
    // number.
    if (keyboard && keyboard->KeysInUse()) choices = keyboard->Choices();
    for (size_t k = 0; k < keyNumbers.size(); ++k) {
        engine::SceneObject* number = keyNumbers[k];
        if (!number) continue;
        const bool shown = k < choices.size();
        SetShown(number, shown);
        if (!shown) continue;
        // Closer in on a piece shrunk to share its cell, so each number stays on its own piece.
        const engine::Vec2 at = PieceSpot(*choices[k]);
        const float scale = choices[k]->scalePart ? choices[k]->scalePart->localScale.x : 1.0f;
        // Left of the piece, where a count badge sits to the right, so the two stay apart. At
        // scale 0.5 the offset shrinks from 0.12 to 0.06.
        number->localPosition = {at.x - kMarkOffset.x * scale, at.y + kMarkOffset.y * scale, 0};
    }
}

void BoardMarks::ShowYards(bool inGame) {
    std::array<bool, 4> played{};
    if (inGame)
        for (int s = 0; s < gameLogic->PlayerCountValue(); ++s) {
            const int corner = boardSetup->CornerOfSeat(s);
            // Corners count from 1 and the array from 0; a corner outside 1 to 4 is passed over so
            // it cannot index beyond the array. Seats at corners 1 and 3 leave entries 1 and 3
            // unplayed, and those yards are shown.
            if (corner >= 1 && corner <= 4) played[static_cast<size_t>(corner - 1)] = true;
        }
    const bool dark = gameUI && gameUI->SelectedGameTheme() == GameTheme::Dark;
    for (int c = 0; c < 4; ++c) {
        engine::SceneObject* yard = emptyYards[static_cast<size_t>(c)];
        if (!yard) continue;
        const bool empty = inGame && !played[static_cast<size_t>(c)];
        SetShown(yard, empty);
        if (!empty) continue;
        yard->localPosition = {kHomes[c].x, kHomes[c].y, 0};
        if (auto* picture = yard->GetComponent<engine::SpriteRenderer>()) {
            const engine::Sprite& art = emptyYardSprites[dark ? 1 : 0];
            // Compared on each Update, so a change of theme during a game reaches the yards.
            if (!(picture->sprite == art)) picture->sprite = art;
        }
    }
}

}  // namespace ludo
