// Play and Home: the switch between the selection screen and a game. Kept apart from the rest of
// the screens so that linking the badges and the game-over screen does not pull in the board setup.
#include "board/game_board_setup.hpp"
#include "engine/tween.hpp"
#include "online/ad_manager.hpp"
#include "rules/game_logic.hpp"
#include "ui/game_ui.hpp"

namespace ludo {

namespace {
void Show(engine::SceneObject* obj, bool shown) {
    if (obj) obj->SetActive(shown);
}

void AskForInterstitial() {
    if (AdManager::instance) AdManager::instance->ShowInterstitial();
}
}  // namespace

void GameUI::OnClickPlay() {
    Show(gameplayBoard, true);
    Show(gameplayScreen, true);
    Show(mainSelectionScreenPanel, false);
    Show(gameOverScreenPanel, false);

    // Every tween of the app, before the board setup starts the first die's tap animation.
    scene().tweens().CancelAll(false);
    playButtonBackground->color = (*currentColors)[0];
    engine::SceneObject& button = playButtonRect->gameObject();
    button.localScale = {1, 1, 0};
    button.rotation = 0;

    DisableAllWinElements();

    GameBoardSetupRef->SetupGameBoard(selectedUserColor, selectedGameType, selectedPlayerCount, selectedGameTheme);
}

void GameUI::OnClickHome() {
    scene().tweens().CancelAll(false);
    StopGameRoutines();
    GameBoardSetupRef->ClearGameBoard();
    GameLogicRef->ClearGameData();
    // Finds nothing running after the cancel above, so the title stays where it stopped.
    StopGameOverTitileImageTween();

    Show(gameplayBoard, false);
    Show(gameplayScreen, false);
    Show(gameOverScreenPanel, false);
    Show(mainSelectionScreenPanel, true);

    PlayButtonTweens();
    AskForInterstitial();
}

void GameUI::StopGameRoutines() {
    if (GameLogicRef) GameLogicRef->StopAllRoutines();
    if (!gameplayBoard) return;
    std::vector<engine::Component*> components;
    gameplayBoard->GetComponentsInChildren(components);
    for (engine::Component* c : components) c->StopAllRoutines();
}

}  // namespace ludo
