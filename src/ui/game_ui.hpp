#pragma once
// The screens: the selection screen and navigation, rank badges and the game-over screen.
#include <array>
#include <string>
#include <vector>

#include "board_data/game_types.hpp"
#include "engine/scene.hpp"
#include "engine/sprite.hpp"
#include "engine/ui.hpp"

namespace ludo {

class GameBoardSetup;
class GameLogic;

class GameUI : public engine::Component {
public:
    // Public operations bound to controls in the scene, and the calls the rules engine makes.
    void OnValueChangedGameModeToggle(engine::UIToggle& currentToggle);
    void OnValueChangedPlayerColorToggle(engine::UIToggle& currentToggle);
    void OnValueChangedPlayerCountToggle(engine::UIToggle& currentToggle);
    void OnValueChangedGameThemeToggle(engine::UIToggle& currentToggle);
    void OnClickPlay();
    void OnClickHome();
    void OnClickExit();
    void OnRate();
    void OnPrivacyPolicy();
    void ShowScreen(engine::SceneObject& genericScreen);
    void HideScreen(engine::SceneObject& genericScreen);
    void RollDiceWith(int wantedFaceCount);

    void EnableWinElementOf(int winIndex, int winRank);
    void ShowGameOverScreen(const std::vector<int>& winnerList);
    void DisableAllWinElements();
    void PlayGameOverTitleImageTween();
    void StopGameOverTitileImageTween();

    // The remaining fields and private state are declared by the screens' own files.
};

}  // namespace ludo
