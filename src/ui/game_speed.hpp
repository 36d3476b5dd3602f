#pragma once
// The game speed, Normal, Fast or Fastest (1x, 2x, 4x), remembered as the preference "speed" (the
// multiplier: 1, 2 or 4; anything else reads as Normal). It is applied through the scene's time
// scale, so that every wait and tween of a game keeps its proportions, and only while a game is
// played: the menus keep their own pace, and a question over the game holds it still.
#include <array>
#include <string>
#include <vector>

#include "engine/scene.hpp"
#include "engine/sprite.hpp"
#include "engine/translate.hpp"
#include "engine/ui.hpp"

namespace ludo {

class GameSpeed : public engine::Component {
public:
    static constexpr const char* kSpeedKey = "speed";
    static constexpr std::array<int, 3> kMultipliers{1, 2, 4};
    // TRANSLATORS: the game's speeds, under the speed gauge.
    static constexpr std::array<const char*, 3> kNames{engine::N_("Normal"), engine::N_("Fast"), engine::N_("Fastest")};

    std::vector<engine::UIImage*> buttonImages;  // every speed button; all show the same speed
    std::array<engine::Sprite, 3> speedSprites;  // Normal, Fast, Fastest
    std::vector<engine::UIText*> speedTexts;     // captions naming the speed
    engine::SceneObject* gameplayScreen = nullptr;  // the speed applies while the in-game controls show
    engine::SceneObject* pauseWhile = nullptr;      // ... unless this shows over them (the game waits)

    void Awake() override;
    void Update() override;

    // Bound to the speed buttons: Normal, then Fast, then Fastest, then Normal again; stored at once.
    void OnClickSpeed();
    int Multiplier() const { return kMultipliers[level_]; }
    const char* Name() const { return kNames[level_]; }  // in English

private:
    void Show();
    int level_ = 0;        // index into kMultipliers
    float applied_ = -1;   // the time scale set last; none yet
};

}  // namespace ludo
