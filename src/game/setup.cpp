// Start and end of a game, and the small operations the rest of the turn cycle shares.
#include "game/game_dice.hpp"
#include "game/game_logic.hpp"
#include "game/game_piece.hpp"

namespace ludo {

void GameLogic::SetupGameData(std::vector<std::vector<engine::SceneObject*>> _playerpieces, PlayerColor _playerColor,
                              GameType _gameType, PlayerCount _playerCount,
                              MovablePositionsOnBoard _movablePositionsOnBoard, std::vector<PlayerPath> _playerPath,
                              std::vector<engine::SceneObject*> _currentGameDice, GameTheme _gameTheme) {
    currentPlayerPieces = std::move(_playerpieces);
    currentUserColor = _playerColor;
    currentGameType = _gameType;
    currentPlayerCount = _playerCount;
    playerMovablePosition = std::move(_movablePositionsOnBoard);
    playerPath = std::move(_playerPath);
    currentGameDice = std::move(_currentGameDice);
    currentGameTheme = _gameTheme;
    CURRENT_PLAYER_COUNT = static_cast<int>(_playerCount);
    seatsPlayedHere = currentGameType == GameType::Local     ? 0xF
                      : currentGameType == GameType::WithBot ? 1
                                                             : onlineSeatsHere;

    std::vector<std::vector<int>> paths;
    for (const PlayerPath& path : playerPath) paths.push_back(path.movablePositionIndex);
    core = rules::NewGame(rules::MakeBoard(paths, globalSafePositionindexlist), CURRENT_PLAYER_COUNT, nextRules);
    // The game starts with the seat, last face and flag as the last game left them (seat 0 after
    // a clear); its first roll writes the face and the flag before anything reads them.
    core.turn = static_cast<std::int8_t>(TURN_INDEX);
    core.face = static_cast<std::int8_t>(CURRENT_DICE_COUNT);
    core.rollAgain = isApplicableForSequentialTurn;
    layout = {};

    gameDiceComponents.clear();
    for (auto* die : currentGameDice) gameDiceComponents.push_back(die->GetComponent<GameDice>());

    FillGlobalPieceList();
    // A quick game starts with a piece of every seat on its start cell.
    if (core.rules.quick != 0) ShowCorePieces();
    DisableClickOfAllDice();
    EnableClickOfDice(TURN_INDEX);
    awaiting = Awaiting::Roll;
    gameDiceComponents[TURN_INDEX]->PlayTapDiceTween();

    const GameStart started{currentGameTheme, currentGameType, currentPlayerCount, currentUserColor};
    Tell([&](GameListener& l) { l.OnGameStarted(started); });
}

void GameLogic::ClearGameData() {
    // Nothing of the game left behind may run on: a pending roll, walk, walk back or turn change
    // would touch pieces that no longer exist.
    StopAllRoutines();
    globalPieces.clear();
    globalPieceComponents.clear();
    continuesSixDiceList.clear();
    winnerIndexList.clear();
    highlightedPieceGlobalIndexList.clear();
    DisableClickOfAllDice();
    awaiting = Awaiting::Nothing;
    TURN_INDEX = 0;
    // No game: no board, no seats, every piece at home as in a new game.
    core = rules::NewGame(rules::Board{}, 0);
    layout = {};
}

void GameLogic::MirrorTurn() {
    TURN_INDEX = core.turn;
    CURRENT_DICE_COUNT = core.face;
    isApplicableForSequentialTurn = core.rollAgain;
    // Only the seat to play rolls, so every six counted is one of its own.
    continuesSixDiceList.assign(static_cast<size_t>(core.sixes), core.turn);
}

void GameLogic::PlacePiece(int seat, int k, int index, bool shrunk) {
    core.Place(seat, k, index);
    GamePiece& piece = PieceAt(seat, k);
    piece.currentIndex = index;
    piece.currentGlobalIndex = core.Cell(seat, k);
    const int n = seat * rules::kPiecesPerSeat + k;
    if (shrunk) {
        layout.shrunk |= static_cast<std::uint16_t>(1u << n);
    } else {
        rules::RestorePiece(layout, n);
    }
    piece.isScaleDown = shrunk;
}

void GameLogic::FillGlobalPieceList() {
    for (int s = 0; s < CURRENT_PLAYER_COUNT; ++s) {
        for (auto* piece : currentPlayerPieces[s]) {
            globalPieces.push_back(piece);
            globalPieceComponents.push_back(piece->GetComponentInChildren<GamePiece>());
        }
    }
}

void GameLogic::EnableClickOfDice(int diceid) {
    for (auto* die : gameDiceComponents) {
        if (die->diceID != diceid) {
            die->HideDice();
        } else if (IsPlayedHere(diceid)) {
            die->EnableCollider();
            die->ShowDice();
        } else {
            die->ShowDice();  // a bot seat's die is rolled by the turn change, never tapped; so is one played elsewhere
        }
    }
}

void GameLogic::DisableClickOfAllDice() {
    for (auto* die : gameDiceComponents) die->DisableCollider();
}

void GameLogic::DisableClickOfAllPiece() {
    for (auto* piece : globalPieceComponents) piece->DisableCollider();
}

void GameLogic::DisableIndicationOfAllPiece() {
    for (auto* piece : globalPieceComponents) piece->DisableMovableIndication();
}

int GameLogic::LocalIndexToGlobalIndex(int playerid, int localIndex) const {
    return core.CellOfIndex(playerid, localIndex);
}

GamePiece& GameLogic::PieceAt(int player_id, int piece_id) const {
    return *globalPieceComponents[static_cast<size_t>(player_id) * 4 + static_cast<size_t>(piece_id)];
}

}  // namespace ludo
