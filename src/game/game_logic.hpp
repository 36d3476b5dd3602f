#pragma once
// The rules engine: the game in progress on the board and its turn cycle (roll, choice of piece,
// walk, capture, shared cells, turn change, bot seats, winners and game over). Every decision is
// asked of the rules core (rules/core.hpp); this component keeps the mirrors of its state that the
// screens and tests read, and turns each outcome into walks, tweens, layers, sounds and log lines
// at the moments of the turn cycle.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "board_data/game_types.hpp"
#include "board_data/positions.hpp"
#include "engine/math.hpp"
#include "engine/name.hpp"
#include "engine/scene.hpp"
#include "game/game_events.hpp"
#include "game/outcomes.hpp"
#include "rules/bot_level.hpp"
#include "rules/core.hpp"

namespace ludo {

// The pauses of the turn cycle, in seconds, as the rules engine is created with them. The core
// simulator sums the same pauses to tell how long a game lasts.
namespace waits {
inline constexpr float kTurnChange = 0.5f;
inline constexpr float kRollDice = 1.0f;
inline constexpr float kPieceMove = 0.3f;
inline constexpr float kPieceMoveBackward = 0.05f;
inline constexpr float kScaleUpDown = 0.3f;
inline constexpr double kGameOver = 1.0;  // before the game-over screen
}  // namespace waits

class GamePiece;
class GameDice;

class GameLogic : public engine::Component {
public:
    // Test hook: the next roll shows this face (set by GameUI::RollDiceWith).
    int currentWantedRolledDiceFaceCount = 0;
    bool isTestingWithWantedDice = false;

    // The game's screens and sounds (GameUI and AudioFX), set in the scene.
    GameScreens* GameUIRef = nullptr;
    GameSounds* AudioFXRef = nullptr;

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
    void GenerateDiceCount(int diceindex);
    void FindMovablePiece(int _playerID, int _currentRolledDice);
    void MovePiece(int playerId, int pieceId);
    // The player here picked piece `pieceId` (a tap or a key): moved when the outcome source agrees.
    void ChoosePiece(int playerId, int pieceId);

    // Where the faces of the rolls and the moves of seats not played here come from; the dice of
    // this device and the core's bot unless set (it must outlive the game). Set before a game.
    void SetOutcomeSource(OutcomeSource* source) { outcomes = source ? source : &localOutcomes; }
    OutcomeSource& Outcomes() const { return *outcomes; }
    // The seats whose dice and pieces are tapped on this device (bit s: seat s), for a game of
    // GameType::Online; Local games play every seat here and WithBot games seat 0.
    void SetOnlineSeatsHere(std::uint8_t seats) { onlineSeatsHere = seats; }
    bool IsPlayedHere(int seat) const { return (seatsPlayedHere >> seat) & 1; }
    // What the game waits for: the roll of the seat to play (its die lit), or the piece it moves.
    enum class Awaiting { Nothing, Roll, Choice };
    Awaiting AwaitingNow() const { return awaiting; }
    // An outcome that came later than asked for (or settled elsewhere, as by a turn timer): the
    // roll of `seat`, played as if its die had been tapped, or the piece it moves (-1: none).
    void PlayRoll(int seat, const rules::RollResult& roll);
    void PlayChoice(int seat, int pieceId);

    // The piece the bot's tests choose for this seat and roll, or -1 when none can move. The
    // simulator uses it to play seat 0 the way the bot plays the other seats.
    int ChooseBotPiece(int _playerID, int _currentRolledDice) const;

    // The game in progress as a rules state; between two rolls it is all a saved game needs.
    rules::State SnapshotState() const;
    // Puts a game set up by SetupGameData back to `s` (its seats and paths): every piece, the
    // winners with their badges, the sixes, and the lit die of the seat to play, which rolls at once
    // for a bot seat.
    void ResumeGameData(const rules::State& s);

    // How the bot seats of a WithBot game choose among two or more movable pieces; Normal is the
    // rules' bot. `seed` is the Easy bot's.
    void SetBotLevel(BotLevel level, std::uint64_t seed) {
        botLevel = level;
        botSeed = seed;
    }
    BotLevel CurrentBotLevel() const { return botLevel; }
    // The house rules of the next game set up (a resumed game keeps its own). Set before a game.
    void SetRules(const rules::Options& rules) { nextRules = rules; }
    // The house rules of the game in progress.
    const rules::Options& CurrentRules() const { return core.rules; }
    std::uint64_t CurrentBotSeed() const { return botSeed; }
    // Puts piece k of a seat at path index `index` (-1: home) at once, in the core and on its
    // piece component, shrunk or not; the caller moves the piece object. For tests and tools.
    void PlacePiece(int seat, int k, int index, bool shrunk = false);

    // Tells `listener` everything the game settles from now on, after the listeners added
    // before it; it must outlive the game. None (the default) costs nothing.
    void AddListener(GameListener* listener) { listeners.push_back(listener); }

    // Read-only views for the screens, the simulator and tests.
    int TurnIndex() const { return TURN_INDEX; }
    int CurrentDiceCount() const { return CURRENT_DICE_COUNT; }
    int PlayerCountValue() const { return CURRENT_PLAYER_COUNT; }
    GameType CurrentGameType() const { return currentGameType; }
    const std::vector<int>& WinnerIndexList() const { return winnerIndexList; }
    const std::vector<int>& ContinuesSixDiceList() const { return continuesSixDiceList; }
    const std::vector<engine::SceneObject*>& GlobalPieces() const { return globalPieces; }
    // Whether the move under way has earned the seat another roll, as the core settled it.
    bool RollsAgain() const { return core.rollAgain; }

private:
    BotLevel botLevel = BotLevel::Normal;
    std::uint64_t botSeed = 0;
    rules::Options nextRules;
    // Puts every piece object where the core has it and arranges the shared cells.
    void ShowCorePieces();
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
    std::vector<int> globalSafePositionindexlist{rules::kSafeCells.begin(), rules::kSafeCells.end()};
    int CURRENT_PLAYER_COUNT = 0;
    int TURN_INDEX = 0;
    int CURRENT_DICE_COUNT = 0;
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
    std::array<engine::Name, 9> scaledPieceSortingLayerNames{"Player1", "Player2", "Player3", "Player4", "Player5",
                                                             "Player6", "Player7", "Player8", "Player9"};
    engine::Name movingPieceSortingLayerName = "Moving";
    engine::Name normalPieceSortingLayerName = "PlayerNormal";
    engine::Name highlightedSortingLayerName = "Highlighted";
    float WAITTIME_FOR_TURNCHANGE = waits::kTurnChange;
    float WAITTIME_FOR_ROLLDICE = waits::kRollDice;
    float WAITTIME_FOR_PIECEMOVE = waits::kPieceMove;
    float WAITTIME_FOR_PIECEMOVE_BACKWARD = waits::kPieceMoveBackward;
    float WAITTIME_FOR_SCALEUPDOWN = waits::kScaleUpDown;

    // The rules core's state of this game, and where its pieces stand within their cells.
    rules::State core;
    rules::Layout layout;
    // What the move under way does, from the core, for the capture check at the end of the walk.
    rules::MoveResult currentMove;
    // Copies the core's turn, face, extra roll and sixes into the fields above.
    void MirrorTurn();

    LocalOutcomes localOutcomes;
    OutcomeSource* outcomes = &localOutcomes;
    std::uint8_t onlineSeatsHere = 1;
    std::uint8_t seatsPlayedHere = 1;
    Awaiting awaiting = Awaiting::Nothing;
    // The roll under way has been settled on the core: shows it.
    void SettleRoll(int diceindex, const rules::RollResult& roll);
    // A seat not played here moves `chosen` (-1: no piece can move).
    void PlayOtherSeatChoice(int _playerID, int chosen);

    // Setup and shared operations.
    void FillGlobalPieceList();
    void EnableClickOfDice(int diceid);
    void DisableClickOfAllDice();
    void DisableClickOfAllPiece();
    void DisableIndicationOfAllPiece();
    int LocalIndexToGlobalIndex(int playerid, int localIndex) const;

    // Roll and choice of piece.
    engine::Routine RollDice(int _diceindex, int _rolleddicecount);
    bool IsAllPiecesAtHome(int playerid) const;
    void ReportMovable(int _playerID, std::uint8_t movable);

    // Movement.
    engine::Routine Move(int player_id, int piece_id, int rolledDiceFaceCount);

    // Turn change, winners and game over.
    void FinishPlayerTurn(int player_id);
    engine::Routine ChangeTurn();
    int GetNextNonWinnerIndex(int turn_index) const;
    int GetNextTurnIndex(int currentTurnIndex) const;
    bool IsUserWin(int playerid) const;
    engine::Routine GameOver();

    // Capture.
    void DiscoverKillPossibilities(int player_id, int global_index);
    engine::Routine BackwardMove(int player_id, int piece_id);
    engine::Routine BackwardMoveWhenKillCountMoreThenOne(int player_id, int piece_id);
    engine::Routine WalkBack(int player_id, int piece_id, bool finishesTurn);

    // Pieces sharing a cell: the core says where each piece of a cell goes.
    void PieceArrangmentOnGrid(int movableGlobalPositionIndex);
    // One piece: pattern one; two: pattern two; three to nine: pattern three; any other count: nothing.
    void ArrangeByCount(const rules::Arrangement& pieces);
    void PieceArrangmentPatternONE(const rules::Arrangement& pieces);
    void PieceArrangmentPatternTWO(const rules::Arrangement& pieces);
    void PieceArrangmentPatternTHREE(const rules::Arrangement& pieces);
    void PieceArrangmentOfHighlightedPieces(int globalIndexToRemove);
    // Moves one piece's scale part to the place and layer of its slot.
    void PlaceInSlot(const rules::Slot& slot);
    // Tweens the scale part to an offset and size within its cell over SPEED_FOR_SCALEUPDOWN.
    void TweenScalePart(GamePiece& piece, engine::Vec2 offset, engine::Vec2 scale);
    // Brings a piece back to full size at the centre of its cell on `layer`, when the core says it
    // was shrunk; otherwise only sets the layer. True when it was shrunk.
    bool RestorePiece(GamePiece& piece, const engine::Name& layer);
    // The cell each piece stands on as the board shows it now, by piece number.
    rules::PieceCells PresentCells() const;

    // Bot player.
    void FindAndMoveBotPiece(int _playerID, int _currentRolledDice);
    bool IsAbleToMoveOutFromHome(const GamePiece& current_piece, int current_rolledDice) const;
    bool IsAbleToKillOtherPlayerPiece(const GamePiece& current_piece, int current_rolledDice) const;
    bool IsAbleToMoveToSafeHouse(const GamePiece& current_piece, int current_rolledDice) const;
    // The piece furthest along its path among a seat's pieces in `current_pieces` (bit k: piece k).
    GamePiece* GetHighPosPiece(int _playerID, std::uint8_t current_pieces) const;

    // The GamePiece and GameDice components of the objects above, looked up once per game.
    std::vector<GamePiece*> globalPieceComponents;  // parallel to globalPieces
    std::vector<GameDice*> gameDiceComponents;      // parallel to currentGameDice
    std::vector<GameListener*> listeners;
    // Calls `hear` on every listener, in the order they were added.
    template <class Hear>
    void Tell(Hear&& hear) {
        for (GameListener* listener : listeners) hear(*listener);
    }
    std::vector<int> movableIds;  // scratch for the listeners
    GamePiece& PieceAt(int player_id, int piece_id) const;
};

}  // namespace ludo
