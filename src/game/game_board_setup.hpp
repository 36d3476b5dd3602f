#pragma once
// Turns the four menu choices into a board ready to play, and tears it down again.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "board_data/game_types.hpp"
#include "board_data/positions.hpp"
#include "engine/scene.hpp"
#include "engine/sprite.hpp"

namespace ludo {

class GameLogic;
class GameSounds;

// The position data of one game, read and checked before anything on the board changes.
struct GamePositions {
    std::vector<HomePositionsOnBoard> homes;  // by seat
    std::vector<PlayerPath> paths;            // by seat
    MovablePositionsOnBoard cells;
};

// Reads and checks the position data a game of `seats` seats plays on. On a missing, malformed or
// unplayable resource: nullopt, and one log line naming the resource and what is wrong.
std::optional<GamePositions> LoadGamePositions(const engine::IResources* res, int seats, PositionCache* cache = nullptr);

class GameBoardSetup : public engine::Component {
public:
    GameLogic* GameLogicRef = nullptr;
    GameSounds* AudioFXRef = nullptr;  // the game's AudioFX, handed on to every die
    engine::ObjectTemplate pieceTemplate;
    engine::SceneObject* boardPicture = nullptr;  // carries the board's SpriteRenderer; turned for the user's colour
    std::array<engine::SceneObject*, 4> gameDice{};  // index k: the die of corner k + 1
    std::array<engine::Sprite, 4> themeBrightPieceColorSprites;  // by PlayerColor
    engine::Sprite themeBrightBoardSprite;
    std::array<engine::Sprite, 4> themeGooglePieceColorSprites;  // Dark theme, by PlayerColor
    engine::Sprite themeGoogletBoardSprite;
    // Seat colours by theme and PlayerColor: the rings of pieces that may move, and the screens.
    std::array<std::array<engine::Color, 4>, 2> seatColors{};

    // The seat-to-colour table: entry s is the PlayerColor value seat s plays.
    std::array<int, 4> pieceColorSpritesIndex{0, 1, 2, 3};

    // False, with one log line, when the position data cannot be played on; nothing changes then.
    bool SetupGameBoard(PlayerColor _playerColor, GameType _gameType, PlayerCount _playerCount, GameTheme _gameTheme);
    void ClearGameBoard();
    // The text of the resource "PositionsData/" + filename (empty when missing).
    std::string ReadJson(const std::string& filename) const;

    // The pieces of the game standing now, by seat.
    const std::vector<std::vector<engine::SceneObject*>>& CurrentPlayerPieces() const { return currentPlayerPieces; }
    int PlayerCountValue() const { return CURRENT_PLAYER_COUNT; }
    // The corner (1 to 4, clockwise from the user's) where a seat of the current game sits.
    int CornerOfSeat(int seat) const;

private:
    PlayerColor currentUserColor = PlayerColor::Red;
    GameType currentGameType = GameType::Local;
    PlayerCount currentPlayerCount = PlayerCount::Two;
    GameTheme currentGameTheme = GameTheme::Bright;
    std::vector<std::vector<engine::Vec2>> currentPlayerHomePositions;
    std::vector<std::vector<engine::SceneObject*>> currentPlayerPieces;
    std::vector<PlayerPath> playerPath;
    PositionCache positionCache;  // each position resource is read once per run
    std::vector<engine::SceneObject*> currentGameDice;
    const std::array<engine::Sprite, 4>* currentPieceColorSprites = &themeBrightPieceColorSprites;
    int CURRENT_PLAYER_COUNT = 0;
};

// Shrinks the board once, when the scene starts, on screens narrower than 480:854.
class ScreenResolutionManager : public engine::Component {
public:
    engine::SceneObject* gameboard = nullptr;
    void Start() override;
};

}  // namespace ludo
