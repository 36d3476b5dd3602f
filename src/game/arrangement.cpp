// Pieces sharing a cell: the core says which pieces stand on a cell and where each goes (a piece
// alone full size at the centre, two to nine at half size fanned out); here they are moved there.
#include <algorithm>

#include "game/game_logic.hpp"
#include "game/game_piece.hpp"

namespace ludo {

rules::PieceCells GameLogic::PresentCells() const {
    rules::PieceCells cells;
    cells.fill(-1);
    for (size_t n = 0; n < globalPieceComponents.size() && n < cells.size(); ++n)
        cells[n] = static_cast<std::int8_t>(globalPieceComponents[n]->currentGlobalIndex);
    return cells;
}

void GameLogic::TweenScalePart(GamePiece& piece, engine::Vec2 offset, engine::Vec2 scale) {
    engine::SceneObject& part = *piece.scalePart;
    auto& tweens = scene().tweens();
    const engine::Vec3 position{offset.x, offset.y, 0};
    const engine::Vec3 size{scale.x, scale.y, part.localScale.z};
    // Re-arranging a cell mostly asks pieces for the place they already rest at; with nothing else
    // moving it, such a tween would change nothing, so none is started.
    if (!tweens.IsTweening(part) && part.localPosition == position && part.localScale == size) return;
    tweens.MoveLocal(part, position, SPEED_FOR_SCALEUPDOWN).SetEase(engine::Ease::OutCirc);
    tweens.Scale(part, size, SPEED_FOR_SCALEUPDOWN).SetEase(engine::Ease::OutCirc);
}

bool GameLogic::RestorePiece(GamePiece& piece, const engine::Name& layer) {
    const bool wasShrunk = rules::RestorePiece(layout, piece.playerID * rules::kPiecesPerSeat + piece.pieceID);
    if (wasShrunk) TweenScalePart(piece, normalPos, noramlScale);
    piece.SetSortingLayerTo(layer);
    piece.isScaleDown = false;
    return wasShrunk;
}

void GameLogic::PlaceInSlot(const rules::Slot& slot) {
    GamePiece& piece = *globalPieceComponents[static_cast<size_t>(slot.piece)];
    const engine::Vec2 offset = slot.place < 0 ? normalPos : localPosOnScaleDown[static_cast<size_t>(slot.place)];
    TweenScalePart(piece, offset, slot.shrunk ? downScale : noramlScale);
    piece.SetSortingLayerTo(slot.layer < 0 ? normalPieceSortingLayerName
                                           : scaledPieceSortingLayerNames[static_cast<size_t>(slot.layer)]);
    piece.isScaleDown = slot.shrunk;
}

void GameLogic::PieceArrangmentOnGrid(int movableGlobalPositionIndex) {
    ArrangeByCount(rules::ArrangeCell(layout, PresentCells(), movableGlobalPositionIndex));
}

void GameLogic::ArrangeByCount(const rules::Arrangement& pieces) {
    if (pieces.count == 1) {
        PieceArrangmentPatternONE(pieces);
    } else if (pieces.count == 2) {
        PieceArrangmentPatternTWO(pieces);
    } else if (pieces.count >= 3) {
        PieceArrangmentPatternTHREE(pieces);
    }
    // No piece, or ten and more (only on a safe cell): the core leaves them as they stand.
}

void GameLogic::PieceArrangmentPatternONE(const rules::Arrangement& pieces) { PlaceInSlot(pieces.slots[0]); }

void GameLogic::PieceArrangmentPatternTWO(const rules::Arrangement& pieces) {
    PlaceInSlot(pieces.slots[0]);
    PlaceInSlot(pieces.slots[1]);
}

void GameLogic::PieceArrangmentPatternTHREE(const rules::Arrangement& pieces) {
    for (int i = 0; i < pieces.count; ++i) PlaceInSlot(pieces.slots[static_cast<size_t>(i)]);
}

void GameLogic::PieceArrangmentOfHighlightedPieces(int globalIndexToRemove) {
    auto listed = std::find(highlightedPieceGlobalIndexList.begin(), highlightedPieceGlobalIndexList.end(),
                            globalIndexToRemove);
    if (listed != highlightedPieceGlobalIndexList.end()) highlightedPieceGlobalIndexList.erase(listed);
    rules::DropListing(layout, globalIndexToRemove);
    // The list repeats cells; the core keeps each listed cell once, and arranging a cell twice
    // would only start the same tweens again. Cells hold different pieces, so order changes nothing.
    rules::ForEachListed(layout, [this](int g) { PieceArrangmentOnGrid(g); });
}

}  // namespace ludo
