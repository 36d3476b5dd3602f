#pragma once
// A board on a headless scene with the hand-advanced clock and scripted dice, and helpers that put
// pieces where a case needs them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/board_builder.hpp"
#include "board_data/positions.hpp"
#include "engine/devices.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/sprite.hpp"
#include "engine/tap.hpp"
#include "game/game_board_setup.hpp"
#include "game/game_dice.hpp"
#include "game/game_logic.hpp"
#include "game/game_piece.hpp"
#include "online/ad_manager.hpp"
#include "online/firebase_manager.hpp"

namespace ludo::testing {

// Corner of a seat, as the board setup assigns them.
inline int CornerOf(int seat, int seats) { return seats == 2 ? 2 * seat + 1 : seat + 1; }

// Records every decision the rules engine reports.
struct RecordingObserver : GameListener {
    std::vector<int> faces, nextTurns, drawn;
    std::vector<std::pair<int, int>> captures;
    int gameOvers = 0;
    void OnRoll(int, int d, int face) override { drawn.push_back(d), faces.push_back(face); }
    void OnCapture(int seat, int piece) override { captures.push_back({seat, piece}); }
    void OnNextTurn(int seat) override { nextTurns.push_back(seat); }
    void OnGameOver() override { ++gameOvers; }
};

class RulesFixture : public ::testing::Test {
protected:
    engine::HeadlessDevices devices;
    engine::FolderResources folder{LUDO_SOURCE_DIR};
    std::unique_ptr<engine::Scene> scene;
    app::BoardObjects board;
    engine::LogCapture log;
    RecordingObserver observer;
    int seats = 0;

    void SetUp() override { MakeScene(); }
    // A scene that ends does not destroy its objects one by one: forget services it may hold.
    void TearDown() override {
        FirebaseManager::instance = nullptr;
        AdManager::instance = nullptr;
    }

    void MakeScene(engine::IResources* resources = nullptr) {
        devices.resources = resources ? resources : &folder;
        scene = std::make_unique<engine::Scene>(devices.Get());
        board = app::BuildBoard(*scene);
        board.gameLogic->AddListener(&observer);
        scene->Begin();
    }

    GameLogic& logic() { return *board.gameLogic; }
    GameBoardSetup& setup() { return *board.boardSetup; }

    void StartGame(PlayerCount count, GameType type = GameType::Local, PlayerColor color = PlayerColor::Red,
                   GameTheme theme = GameTheme::Bright) {
        seats = static_cast<int>(count);
        setup().SetupGameBoard(color, type, count, theme);
    }

    // The way Home leaves a game.
    void Home() {
        scene->tweens().CancelAll(false);
        setup().ClearGameBoard();
        logic().ClearGameData();
    }

    engine::SceneObject& PieceObject(int seat, int k) { return *setup().CurrentPlayerPieces()[seat][k]; }
    GamePiece& Piece(int seat, int k) { return *PieceObject(seat, k).GetComponentInChildren<GamePiece>(); }
    GameDice& DieOf(int seat) { return *board.diceComponents[CornerOf(seat, seats) - 1]; }

    PlayerPath Path(int seat) { return *LoadPlayerPath(folder, PathResourceName(CornerOf(seat, seats))); }
    int GlobalOf(int seat, int index) { return index < 0 ? -1 : Path(seat).movablePositionIndex[index]; }
    engine::Vec2 CellPoint(int global) {
        return LoadMovablePositions(folder, kMovableBoardPositions)->movablePositions[global].Position();
    }

    // Puts a piece on path index `index` (-1: its home spot) at once, in the rules core and on the
    // board, full size (or, with `shrunk`, at half size as a shared cell leaves it).
    void Place(int seat, int k, int index, bool shrunk = false) {
        logic().PlacePiece(seat, k, index, shrunk);
        GamePiece& p = Piece(seat, k);
        const engine::Vec2 at = index < 0 ? p.HomePosition() : CellPoint(p.currentGlobalIndex);
        PieceObject(seat, k).localPosition = {at.x, at.y, 0};
        if (shrunk) ScalePart(seat, k).localScale = {0.5f, 0.5f, 1};
    }
    // Puts all four pieces of a seat: one index per piece.
    void PlaceSeat(int seat, std::vector<int> indices) {
        for (int k = 0; k < 4; ++k) Place(seat, k, indices[k]);
    }

    void Draws(std::initializer_list<int> values) { devices.random.Push(values); }

    // A tap at the centre of an object's tap area, through the scene's tap delivery.
    std::string TapOn(engine::SceneObject& obj) {
        auto* area = obj.GetComponentInChildren<engine::TapArea>();
        const engine::Vec2 px = engine::Scene::CanvasToReference(engine::Scene::WorldToCanvas(area->CentreWorld()));
        return scene->Tap(px);
    }
    std::string TapDie(int seat) { return TapOn(DieOf(seat).gameObject()); }
    std::string TapPiece(int seat, int k) { return TapOn(PieceObject(seat, k)); }

    bool DieTappable(int seat) { return DieOf(seat).diceCollider->enabled; }
    bool PieceTappable(int seat, int k) { return Piece(seat, k).pieceCollider->enabled; }
    int TappableDice() {
        int n = 0;
        for (auto* d : board.diceComponents) n += d->diceCollider->enabled && d->gameObject().ActiveInHierarchy();
        return n;
    }

    int Pending() { return scene->scheduler().CountOwnedBy(&logic()); }
    void Advance(double seconds) { scene->Advance(seconds); }
    // Steps until the rules engine has nothing pending (it waits for a tap, or the game is over).
    void Settle(double limit = 60) {
        for (double t = 0; t < limit && Pending() > 0; t += 1.0 / 60.0) scene->Step(1.0 / 60.0);
        // Arrangement tweens started by the last step run 0.3 seconds.
        Advance(0.4);
    }
    int Played(const std::string& clip) { return devices.audio.CountOf(clip); }

    const engine::SpriteRenderer& ColorPicture(int seat, int k) { return *Piece(seat, k).pieceColorPicture; }
    const std::string& Layer(int seat, int k) { return ColorPicture(seat, k).sortingLayer; }
    engine::SceneObject& ScalePart(int seat, int k) { return *Piece(seat, k).scalePart; }
};

inline bool Near(float a, float b, float eps = 1e-4f) { return std::fabs(a - b) <= eps; }

}  // namespace ludo::testing
