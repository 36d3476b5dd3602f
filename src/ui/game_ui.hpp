#pragma once
// The screens: the selection screen and navigation, rank badges and the game-over screen.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "board_data/game_types.hpp"
#include "engine/scene.hpp"
#include "engine/sprite.hpp"
#include "engine/ui.hpp"
#include "game/game_events.hpp"

namespace ludo {

class GameBoardSetup;
class GameLogic;
class SeatNames;
class TurnIndicator;

class GameUI : public engine::Component, public GameScreens {
public:
    GameBoardSetup* GameBoardSetupRef = nullptr;
    GameLogic* GameLogicRef = nullptr;

    // Selection screen and navigation.
    engine::SceneObject* mainSelectionScreenPanel = nullptr;
    engine::UIRect* playButtonRect = nullptr;         // spins and pulses
    engine::UIImage* playButtonBackground = nullptr;  // its colour cycles through the seat colours
    std::vector<engine::UIImage*> colorSelectionImages;  // pictures of the user-colour toggles
    engine::SceneObject* gameOverScreenPanel = nullptr;
    engine::SceneObject* gameplayBoard = nullptr;
    engine::SceneObject* gameplayScreen = nullptr;
    engine::UIText* logoText = nullptr;
    engine::SceneObject* setupProblemNote = nullptr;  // on the selection screen: the game could not start
    engine::SceneObject* privacyPanel = nullptr;      // what the game keeps and sends, opened by Privacy
    std::array<engine::Color, 4> brightColors{};  // by PlayerColor
    std::array<engine::Color, 4> darkColor{};     // by PlayerColor
    std::vector<engine::Sprite> brightColorSprite;  // parallel to colorSelectionImages
    std::vector<engine::Sprite> darkColorSprite;    // parallel to colorSelectionImages

    // Game-over screen and rank badges.
    std::vector<engine::SceneObject*> winnerListArray;  // row k: the k-th finished seat
    engine::UIRect* gameOverTitielImageRect = nullptr;  // spins while the screen shows
    engine::UIText* winnerListText = nullptr;
    std::vector<engine::UIText*> winnerRowTexts;         // row k: "1st Blue"
    std::vector<engine::SceneObject*> winnerRowYouTags;  // row k: shown on the user's row
    // Row k: the seat's number, "seat 2", so the winners' digits under the rows read off them.
    std::vector<engine::UIText*> winnerRowSeatNumbers;
    engine::UIText* gameOverHeadline = nullptr;          // the user's result: "You win!", "You finished 3rd"
    engine::UIText* gameOverKindWord = nullptr;          // a word beside the result: "Well played!"
    // The medals of places 1 to 3 (gold, silver, bronze), drawn over a row's tinted disc (its first
    // child's second child), which then shows as the seat's plain dot, alone further down.
    std::vector<engine::Sprite> medalSprites;
    engine::Sprite plainMedal;
    // A short burst of paper over the screen when the user wins: its pieces fall from the top.
    engine::SceneObject* confetti = nullptr;
    // Below the winners: the seat left on the board, "4th Red", marked when it is the user's; a row
    // like theirs, with its medal as its first child's first child.
    engine::SceneObject* lastPlaceRow = nullptr;
    engine::UIText* lastPlaceRowText = nullptr;
    engine::SceneObject* lastPlaceYouTag = nullptr;
    engine::UIText* lastPlaceSeatNumber = nullptr;
    std::array<engine::SceneObject*, 4> winElements{};  // index: corner number - 1
    std::vector<engine::Sprite> winRankSprites;         // index: rank (0 for the first to finish)

    void Awake() override;

    // Public operations bound to controls in the scene, and the calls the rules engine makes.
    void OnValueChangedGameModeToggle(engine::UIToggle& currentToggle);
    void OnValueChangedPlayerColorToggle(engine::UIToggle& currentToggle);
    void OnValueChangedPlayerCountToggle(engine::UIToggle& currentToggle);
    void OnValueChangedGameThemeToggle(engine::UIToggle& currentToggle);
    void OnClickPlay();
    // Play with the Online tile chosen opens the online screens instead of a game.
    std::function<void()> onOnlinePlay;
    // An online game of `seats` seats begins on the board; `userSeat` is the seat played here.
    void StartOnlineGame(PlayerCount seats, int userSeat);
    // The seat played here, whose result the game-over screen tells ("You win!"): seat 0 but
    // in an online game.
    int UserSeat() const { return userSeat; }
    void OnClickHome();
    // A new game with the same choices, as Home and then Play.
    void OnClickPlayAgain();
    void OnClickExit();
    void OnRate();
    void OnPrivacyPolicy();
    void ShowScreen(engine::SceneObject& genericScreen);
    void HideScreen(engine::SceneObject& genericScreen);
    void RollDiceWith(int wantedFaceCount);
    // A roll of `seat` left no piece to move: a short note by its die.
    void ShowNoMove(int seat) override;
    TurnIndicator* turnIndicator = nullptr;
    SeatNames* seatNames = nullptr;  // in pass-and-play the results name the seats by them

    void EnableWinElementOf(int winIndex, int winRank) override;
    void ShowGameOverScreen(const std::vector<int>& winnerList) override;
    void DisableAllWinElements();
    void PlayGameOverTitleImageTween();
    void StopGameOverTitileImageTween();

    // Read-only views of the choices, for the scene's bindings and tests.
    PlayerColor SelectedUserColor() const { return selectedUserColor; }
    GameType SelectedGameType() const { return selectedGameType; }
    PlayerCount SelectedPlayerCount() const { return selectedPlayerCount; }
    GameTheme SelectedGameTheme() const { return selectedGameTheme; }
    const std::array<engine::Color, 4>& CurrentColors() const { return *currentColors; }

    static constexpr const char* kBrightLogo =
        "<color=#FF5A5AFF>L</color><color=#00C0FFFF>U</color><color=#55E756FF>D</color><color=#FFD85AFF>O</color>";
    static constexpr const char* kDarkLogo =
        "<color=#EA4335FF>L</color><color=#4285F4FF>U</color><color=#34A853FF>D</color><color=#FBBC05FF>O</color>";

private:
    void StartGame();
    void PlayButtonTweens();
    // Colour step `step` (1..4) of the Play button background; each completion starts the next.
    void PlayButtonColorStep(int step);
    // A result row for `seat` at `place` (1 for the first): tinted with the seat's colour, its rank
    // and colour written in `rank`, its number in `seatNumber` and the user's mark `you` shown for
    // seat 0 (any of them may be absent).
    void FillResultRow(engine::SceneObject& row, engine::UIText* rank, engine::SceneObject* you, engine::UIText* seatNumber,
                       int seat, int place);
    // Whether seat 0 is the one person playing, against the bots; in Local games every seat is one.
    // The user plays one seat against bots or friends elsewhere (not pass-and-play).
    bool UserAgainstBots() const { return selectedGameType != GameType::Local; }
    void BurstConfetti();
    // What the results call the seat playing colour `colourIndex`: its name in pass-and-play if it
    // has one, else its colour.
    std::string SeatWord(int colourIndex) const;
    // Lays a result row's words out as built, or, for a seat's name too long for them, over the room
    // of the hidden "YOU" mark and then smaller, so that every letter of it shows.
    void FitRowText(engine::UIText& rank, const engine::SceneObject* you, bool named);
    struct RowTextAsBuilt {
        const engine::UIText* text;
        float x, width, fontSize;
    };
    std::vector<RowTextAsBuilt> rowTextsAsBuilt_;

    PlayerColor selectedUserColor = PlayerColor::Red;
    GameType selectedGameType = GameType::Local;
    PlayerCount selectedPlayerCount = PlayerCount::Two;
    GameTheme selectedGameTheme = GameTheme::Bright;
    int userSeat = 0;
    const std::array<engine::Color, 4>* currentColors = &brightColors;  // the theme's set itself, not a copy
};

}  // namespace ludo
