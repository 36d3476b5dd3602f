/*
 * Keeps the state of one match, and its routines drive a turn as a chain. GenerateDiceCount
 * settles the face, and RollDice waits for the dice and hands the face to FindMovablePiece or to
 * the bot's choice. A move, or a roll that can move nothing, leads on to ChangeTurn, which opens
 * the next roll. TURN_INDEX, CURRENT_DICE_COUNT and the list of sixes are shared by these steps,
 * so their order matters.
 */
#pragma once
// The rules engine: the state of the game in progress and its turn cycle (roll, choice of piece,
// walk, capture, shared cells, turn change, bot seats, winners and game over).
#include <array>
#include <string>
#include <vector>

#include "board_data/game_types.hpp"
#include "board_data/positions.hpp"
#include "engine/math.hpp"
#include "engine/scene.hpp"

namespace ludo {

class GameUI;
class AudioFX;
class GamePiece;
class GameDice;

class GameLogic : public engine::Component {
public:
    // Test hook: the next roll shows this face (set by GameUI::RollDiceWith).
    int currentWantedRolledDiceFaceCount = 0;
    // Lasts for one roll: GenerateDiceCount clears it once the wanted face is applied. The face is
    // replaced after the sixes are counted, so that count follows the drawn number.
    bool isTestingWithWantedDice = false;

    // May stay null; the no-move notice, the win mark and the game over screen are then skipped
    // and the turns go on.
    GameUI* GameUIRef = nullptr;
    AudioFX* AudioFXRef = nullptr;

    // Durations in seconds (read by the pieces and dice too).
    float SPEED_FOR_PIECEMOVE = 0.3f;
    float SPEED_FOR_PIECEMOVE_BACKWARD = 0.05f;
    float SPEED_FOR_ROLLDICE = 1.0f;
    float SPEED_FOR_SCALEUPDOWN = 0.3f;

    void SetupGameData(std::vector<std::vector<engine::SceneObject*>> _playerpieces, PlayerColor _playerColor,
                       GameType _gameType, PlayerCount _playerCount, MovablePositionsOnBoard _movablePositionsOnBoard,
                       std::vector<PlayerPath> _playerPath, std::vector<engine::SceneObject*> _currentGameDice,
                       GameTheme _gameTheme);
    void ClearGameData();
    // A seat with all four pieces at home gets a 6 whatever is drawn, and it counts as a six: a
    // drawn 3 becomes 6. If that makes the third entry in continuesSixDiceList, the face is drawn
    // again from 1 to 5.
    void GenerateDiceCount(int diceindex);
    void FindMovablePiece(int _playerID, int _currentRolledDice);
    // Takes the piece's pieceID, not its place in the list of movable pieces.
    void MovePiece(int playerId, int pieceId);

    // Read-only views for the screens, the simulator and tests.
    int TurnIndex() const { return TURN_INDEX; }
    int CurrentDiceCount() const { return CURRENT_DICE_COUNT; }
    int PlayerCountValue() const { return CURRENT_PLAYER_COUNT; }
    GameType CurrentGameType() const { return currentGameType; }
    // The list getters return references to the live vectors, so copy one to keep a snapshot.
    const std::vector<int>& WinnerIndexList() const { return winnerIndexList; }
    const std::vector<int>& ContinuesSixDiceList() const { return continuesSixDiceList; }
    const std::vector<engine::SceneObject*>& GlobalPieces() const { return globalPieces; }
    bool IsApplicableForSequentialTurn() const { return isApplicableForSequentialTurn; }

private:
    PlayerColor currentUserColor = PlayerColor::Red;
    GameType currentGameType = GameType::Local;
    PlayerCount currentPlayerCount = PlayerCount::Two;
    GameTheme currentGameTheme = GameTheme::Bright;
    std::vector<std::vector<engine::SceneObject*>> currentPlayerPieces;
    MovablePositionsOnBoard playerMovablePosition;
    std::vector<PlayerPath> playerPath;
    std::vector<engine::SceneObject*> globalPieces;
    std::vector<engine::SceneObject*> currentGameDice;
    std::vector<int> winnerIndexList;
    std::vector<int> continuesSixDiceList;
    std::vector<int> highlightedPieceGlobalIndexList;
    // Two cells in each stretch of 13: 0, 13, 26 and 39, and the cell 8 further on from each.
    std::vector<int> globalSafePositionindexlist{0, 8, 13, 21, 26, 34, 39, 47};
    int CURRENT_PLAYER_COUNT = 0;
    int TURN_INDEX = 0;
    int CURRENT_DICE_COUNT = 0;
    // Set by a first or second six and cleared by any other draw; a third six leaves it as it was.
    bool isApplicableForSequentialTurn = false;
    std::array<engine::Vec2, 8> localPosOnScaleDown{{{-0.07f, -0.08f},
                                                     {-0.07f, 0.075f},
                                                     {0.08f, 0.075f},
                                                     {0.08f, -0.08f},
                                                     {-0.14f, 0.0f},
                                                     {0.14f, 0.0f},
                                                     {0.0f, 0.15f},
                                                     {0.0f, -0.15f}}};
    engine::Vec2 downScale{0.5f, 0.5f};
    engine::Vec2 noramlScale{1.0f, 1.0f};
    engine::Vec2 normalPos{0.0f, 0.0f};
    std::array<std::string, 9> scaledPieceSortingLayerNames{"Player1", "Player2", "Player3", "Player4", "Player5",
                                                            "Player6", "Player7", "Player8", "Player9"};
    std::string movingPieceSortingLayerName = "Moving";
    std::string normalPieceSortingLayerName = "PlayerNormal";
    std::string highlightedSortingLayerName = "Highlighted";
    float WAITTIME_FOR_TURNCHANGE = 0.5f;
    // RollDice waits this long between starting the dice's tween and looking for a piece; a
    // shorter wait would start the move earlier in the roll.
    float WAITTIME_FOR_ROLLDICE = 1.0f;
    float WAITTIME_FOR_PIECEMOVE = 0.3f;
    float WAITTIME_FOR_PIECEMOVE_BACKWARD = 0.05f;
    float WAITTIME_FOR_SCALEUPDOWN = 0.3f;

    // The rest of the private operations are declared by the rules files.
};

}  // namespace ludo
