/*
 * Tints a badge and swaps its picture; both renderers must be assigned beforehand.
 */
#include "ui/generic_win_element.hpp"

namespace ludo {

void GenericWinElement::SetColorAndSprite(engine::Color _col, const engine::Sprite& _sprite) {
    winRankBackground->color = _col;
    winRankImage->sprite = _sprite;
}

}  // namespace ludo
