// The board of a new game (skin, seat colours, turn, dice, position data, pieces) and its teardown.
#include "game/game_board_setup.hpp"

#include <algorithm>
#include <optional>

#include "engine/devices.hpp"
#include "engine/log.hpp"
#include "game/game_dice.hpp"
#include "game/game_logic.hpp"
#include "game/game_piece.hpp"
#include "rules/core.hpp"

namespace ludo {

namespace {

// Seat-to-colour tables by user colour; the first entry is always the user's colour. With two
// seats the second seat plays the colour opposite the user's.
constexpr int kTwoSeatColors[4][4] = {{0, 2, 1, 3}, {1, 3, 2, 0}, {2, 0, 3, 1}, {3, 1, 0, 2}};
constexpr int kMoreSeatColors[4][4] = {{0, 1, 2, 3}, {1, 2, 3, 0}, {2, 3, 0, 1}, {3, 0, 1, 2}};


void LogUnplayable(const std::string& name, const std::string& why) {
    std::string line = "Could not set up the board: position resource \"";
    line.append(kPositionsFolder).append(name).append("\" ").append(why);
    engine::Log(line);
}

}  // namespace

std::optional<GamePositions> LoadGamePositions(const engine::IResources* res, int seats, PositionCache* cache) {
    if (!res) {
        engine::Log("Could not set up the board: no resource store");
        return std::nullopt;
    }
    std::vector<int> corners;
    for (int s = 0; s < seats; ++s) corners.push_back(SeatCorner(s, seats));
    auto board = LoadBoardPositions(*res, corners, cache);
    if (!board) return std::nullopt;
    // The rules core keeps the cells in a table of its own size.
    for (int s = 0; s < seats; ++s)
        for (int g : board->paths[s].movablePositionIndex)
            if (g >= rules::kMaxCells) {
                LogUnplayable(PathResourceName(corners[s]), "is not a path of 57 board cells");
                return std::nullopt;
            }
    GamePositions loaded;
    loaded.homes = std::move(board->homes);
    loaded.paths = std::move(board->paths);
    loaded.cells = std::move(board->cells);
    return loaded;
}

bool GameBoardSetup::SetupGameBoard(PlayerColor _playerColor, GameType _gameType, PlayerCount _playerCount,
                                    GameTheme _gameTheme) {
    const int seats = static_cast<int>(_playerCount);
    // Everything is read and checked first, so that a bad resource leaves no half-built board.
    std::optional<GamePositions> loaded = LoadGamePositions(scene().devices().resources, seats, &positionCache);
    if (!loaded) return false;

    for (auto* die : gameDice) die->GetComponent<GameDice>()->InitializeScaleAndRotation();

    currentUserColor = _playerColor;
    currentGameType = _gameType;
    currentPlayerCount = _playerCount;
    currentGameTheme = _gameTheme;

    auto* boardSprite = boardPicture->GetComponent<engine::SpriteRenderer>();
    if (currentGameTheme == GameTheme::Bright) {
        currentPieceColorSprites = &themeBrightPieceColorSprites;
        boardSprite->sprite = themeBrightBoardSprite;
    } else {
        currentPieceColorSprites = &themeGooglePieceColorSprites;
        boardSprite->sprite = themeGoogletBoardSprite;
    }

    const int color = static_cast<int>(currentUserColor);
    const int (&table)[4] = seats == 2 ? kTwoSeatColors[color] : kMoreSeatColors[color];
    for (int s = 0; s < 4; ++s) pieceColorSpritesIndex[s] = table[s];
    // Only the picture turns, counter-clockwise, on top of where it stands (unturned after a clear).
    boardPicture->rotation += 90.0f * static_cast<float>(color);

    for (auto* die : gameDice) die->SetActive(false);

    CURRENT_PLAYER_COUNT = seats;
    currentGameDice.assign(seats, nullptr);
    currentPlayerHomePositions.assign(seats, {});
    playerPath.assign(seats, {});
    for (int s = 0; s < seats; ++s) {
        const int corner = SeatCorner(s, seats);
        currentGameDice[s] = gameDice[corner - 1];
        playerPath[s] = std::move(loaded->paths[s]);
        for (const CustomVector& spot : loaded->homes[s].homePositions)
            currentPlayerHomePositions[s].push_back(spot.Position());
    }

    currentPlayerPieces.assign(seats, {});
    for (int s = 0; s < seats; ++s) {
        currentGameDice[s]->GetComponent<GameDice>()->SetDiceProperties(s, GameLogicRef, AudioFXRef);
        currentPlayerPieces[s].assign(4, nullptr);
        for (int i = 0; i < 4; ++i) {
            engine::SceneObject& piece = scene().Instantiate(pieceTemplate, &gameObject());
            GamePiece& gamePiece = *piece.GetComponentInChildren<GamePiece>();
            gamePiece.SetPieceProperties((*currentPieceColorSprites)[pieceColorSpritesIndex[s]],
                                         currentPlayerHomePositions[s][i], GameLogicRef, s, i);
            gamePiece.highlightColor = seatColors[static_cast<int>(currentGameTheme)][pieceColorSpritesIndex[s]];
            std::string name = "Piece";
            name.append(std::to_string(s)).append(std::to_string(i));
            piece.SetName(std::move(name));
            currentPlayerPieces[s][i] = &piece;
        }
    }

    GameLogicRef->SetupGameData(currentPlayerPieces, currentUserColor, currentGameType, currentPlayerCount,
                                std::move(loaded->cells), playerPath, currentGameDice, currentGameTheme);
    return true;
}

int GameBoardSetup::CornerOfSeat(int seat) const { return SeatCorner(seat, CURRENT_PLAYER_COUNT); }

void GameBoardSetup::ClearGameBoard() {
    // The game stops with its board: no roll, walk or turn change of it may run on.
    if (GameLogicRef) GameLogicRef->StopAllRoutines();
    for (auto& seat : currentPlayerPieces)
        for (auto* piece : seat) scene().Destroy(*piece);
    // The destroyed pieces are not kept, so that a second clear cannot reach them.
    currentPlayerPieces.clear();
    for (auto* die : gameDice) die->SetActive(false);
    boardPicture->rotation = 0;
}

std::string GameBoardSetup::ReadJson(const std::string& filename) const {
    const engine::IResources* res = scene().devices().resources;
    if (!res) return {};
    return res->Text(kPositionsFolder + filename).value_or(std::string());
}

void ScreenResolutionManager::Start() {
    const auto& devices = scene().devices();
    // 0.5620609 is the portrait aspect 480:854 the board was laid out for.
    const float r = (static_cast<float>(devices.screenWidth) / static_cast<float>(devices.screenHeight)) / 0.5620609f;
    if (r <= 1.0f) gameboard->localScale = {r, r, 0};
}

}  // namespace ludo
