#pragma once
// A rank badge on the board: a background tinted with the seat's colour and the rank picture.
#include "engine/math.hpp"
#include "engine/scene.hpp"
#include "engine/sprite.hpp"

namespace ludo {

class GenericWinElement : public engine::Component {
public:
    engine::SpriteRenderer* winRankBackground = nullptr;
    engine::SpriteRenderer* winRankImage = nullptr;

    void SetColorAndSprite(engine::Color _col, const engine::Sprite& _sprite);
};

}  // namespace ludo
