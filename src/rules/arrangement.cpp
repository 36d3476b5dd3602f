// Pieces sharing a cell: a piece alone stands full size at the centre, two to nine shrink to half
// size and fan out in a fixed order of places and layers.
#include <algorithm>

#include "board/game_piece.hpp"
#include "rules/game_logic.hpp"

namespace ludo {

PieceList GameLogic::PiecesOnCell(int globalIndex) const {
    PieceList onCell;
    for (auto* piece : globalPieceComponents)
        if (piece->currentGlobalIndex == globalIndex) onCell.push_back(piece);
    return onCell;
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

void GameLogic::RestorePiece(GamePiece& piece, const engine::Name& layer) {
    TweenScalePart(piece, normalPos, noramlScale);
    piece.SetSortingLayerTo(layer);
    piece.isScaleDown = false;
}

void GameLogic::ShrinkPiece(GamePiece& piece, engine::Vec2 offset, const engine::Name& layer) {
    TweenScalePart(piece, offset, downScale);
    piece.SetSortingLayerTo(layer);
    piece.isScaleDown = true;
}

void GameLogic::PieceArrangmentOnGrid(int movableGlobalPositionIndex) {
    ArrangeByCount(PiecesOnCell(movableGlobalPositionIndex));
}

void GameLogic::ArrangeByCount(const PieceList& pieces) {
    if (pieces.size() == 1) {
        PieceArrangmentPatternONE(pieces);
    } else if (pieces.size() == 2) {
        PieceArrangmentPatternTWO(pieces);
    } else if (pieces.size() >= 3 && pieces.size() <= 9) {
        PieceArrangmentPatternTHREE(pieces);
    }
    // Ten or more pieces (only on a safe cell) are left as they stand.
}

void GameLogic::PieceArrangmentPatternONE(const PieceList& pieces) {
    RestorePiece(*pieces[0], normalPieceSortingLayerName);
}

void GameLogic::PieceArrangmentPatternTWO(const PieceList& pieces) {
    ShrinkPiece(*pieces[0], localPosOnScaleDown[0], scaledPieceSortingLayerNames[0]);
    ShrinkPiece(*pieces[1], localPosOnScaleDown[2], scaledPieceSortingLayerNames[2]);
}

void GameLogic::PieceArrangmentPatternTHREE(const PieceList& pieces) {
    const size_t n = pieces.size();
    // With an odd count from five up, the last piece takes the centre, still at half size.
    const bool centre = n == 5 || n == 7 || n == 9;
    const size_t around = centre ? n - 1 : n;
    for (size_t i = 0; i < around; ++i) ShrinkPiece(*pieces[i], localPosOnScaleDown[i], scaledPieceSortingLayerNames[i]);
    if (centre) ShrinkPiece(*pieces[n - 1], normalPos, scaledPieceSortingLayerNames[n - 1]);
}

void GameLogic::AddHighlightedCell(int globalIndex) {
    highlightedPieceGlobalIndexList.push_back(globalIndex);
    if (static_cast<size_t>(globalIndex) >= highlightedCellCount.size())
        highlightedCellCount.resize(static_cast<size_t>(globalIndex) + 1, 0);
    if (highlightedCellCount[static_cast<size_t>(globalIndex)]++ == 0) highlightedCells.push_back(globalIndex);
}

void GameLogic::PieceArrangmentOfHighlightedPieces(int globalIndexToRemove) {
    // The count tells whether the cell is in the list at all, without searching it.
    const auto cell = static_cast<size_t>(globalIndexToRemove);
    if (cell < highlightedCellCount.size() && highlightedCellCount[cell] > 0) {
        highlightedPieceGlobalIndexList.erase(std::find(highlightedPieceGlobalIndexList.begin(),
                                                        highlightedPieceGlobalIndexList.end(), globalIndexToRemove));
        if (--highlightedCellCount[cell] == 0) std::erase(highlightedCells, globalIndexToRemove);
    }
    // The list keeps growing over a game and repeats cells. A cell arranged a second time in the
    // same frame starts the same tweens to the same places again, so each cell is arranged once.
    // Cells hold different pieces, so the order in which they are arranged changes nothing.
    for (int g : highlightedCells) PieceArrangmentOnGrid(g);
}

}  // namespace ludo
