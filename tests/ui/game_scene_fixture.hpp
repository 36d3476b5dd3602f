/*
 * Builds the whole game scene on headless devices for each test and lets the test drive it by
 * object name. Members are built in declaration order: the resources go into the devices, the
 * devices into the scene, and the game objects are built in that scene. Taps go in by screen
 * position and keys through the scene's queue, so a test then reads the outcome from the same live
 * objects.
 */
#pragma once
// The real game scene on headless devices, with taps and keys by object name.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "app/game_scene.hpp"
#include "engine/engine.hpp"
#include "game/game_board_setup.hpp"
#include "game/game_dice.hpp"
#include "game/game_logic.hpp"
#include "game/game_piece.hpp"
#include "ui/game_ui.hpp"

namespace ludo::test {

// The game's own resources, any of which a test may replace (with a damaged file, say).
struct ReplaceableResources : engine::IResources {
    engine::FolderResources folder{LUDO_SOURCE_DIR};
    std::map<std::string, std::string> replaced;
    std::optional<std::string> Text(const std::string& name) const override {
        // A replacement wins over the folder, even an empty one. The scene is built before a
        // test's body runs, so an entry added there reaches only later reads.
        if (auto it = replaced.find(name); it != replaced.end()) return it->second;
        return folder.Text(name);
    }
};

class GameSceneFixture : public ::testing::Test {
protected:
    ReplaceableResources resources;
    engine::HeadlessDevices dev;
    engine::Scene scene{WithResources()};
    app::GameSceneObjects game = app::BuildGameScene(scene);
    // These references point into game, so they must stay declared below it.
    GameUI& ui = *game.ui;
    GameLogic& logic = *game.board.gameLogic;
    GameBoardSetup& setup = *game.board.boardSetup;
    engine::LogCapture log;

    engine::Devices WithResources() {
        dev.resources = &resources;
        return dev.Get();
    }
    void SetUp() override { scene.Step(1.0 / 60); }

    engine::SceneObject& Obj(const std::string& name) {
        engine::SceneObject* o = scene.Find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    bool Shown(const std::string& name) {
        engine::SceneObject* o = scene.Find(name);
        // False for a name the scene lacks as well as for an object hidden by itself or by a
        // parent.
        return o && o->ActiveInHierarchy();
    }
    // Taps the object's centre as a player would; returns what took the tap.
    std::string Tap(const std::string& name) {
        engine::SceneObject& o = Obj(name);
        engine::Vec2 canvas;
        if (auto* rect = o.GetComponent<engine::UIRect>()) {
            canvas = rect->CentreCanvas();
        } else {
            // Without a UIRect the object lies in the world, so its tap area's centre is converted
            // to canvas coordinates first.
            auto* area = o.GetComponentInChildren<engine::TapArea>();
            EXPECT_NE(area, nullptr) << name;
            canvas = engine::Scene::WorldToCanvas(area->CentreWorld());
        }
        return scene.Tap(engine::Scene::CanvasToReference(canvas));
    }
    void Key(const std::string& key) {
        scene.QueueKey(key);
        // The key is only queued above; this frame lets the scene handle it before the test looks.
        scene.Step(1.0 / 60);
    }
    GamePiece& Piece(const std::string& name) { return *Obj(name).GetComponentInChildren<GamePiece>(); }
    // Corners count from 1: Dice(1) is diceComponents[0].
    GameDice& Dice(int corner) { return *game.board.diceComponents[corner - 1]; }
    bool DieTappable(int corner) {
        return game.board.dice[corner - 1]->ActiveInHierarchy() && Dice(corner).diceCollider->enabled;
    }
};

}  // namespace ludo::test
