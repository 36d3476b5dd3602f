#pragma once
// One run of the real game scene on headless devices, with its private storage folder in a given
// folder that outlives it, the dice from a seeded source, and the user's seat played as the rules'
// bot plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_scene.hpp"
#include "board_data/positions.hpp"
#include "engine/engine.hpp"
#include "engine/version.hpp"
#include "game/game_board_setup.hpp"
#include "game/game_dice.hpp"
#include "game/game_logic.hpp"
#include "game/game_piece.hpp"
#include "ui/game_save.hpp"
#include "ui/bot_level_choice.hpp"
#include "ui/game_ui.hpp"
#include "ui/skip_to_results.hpp"

namespace ludo::test {

// One run of the game: a scene on headless devices whose storage folder outlives it.
struct GameRun {
    engine::HeadlessDevices dev;
    engine::FolderResources resources{LUDO_SOURCE_DIR};
    engine::FolderStorage storage;
    std::unique_ptr<engine::Scene> scene;
    app::GameSceneObjects game;
    std::vector<std::string> rolls;  // "seat:face" of every roll of the game shown
    int settledTurns = 0;

    GameRun(const std::filesystem::path& folder, std::uint64_t seed, int skipDraws = 0) : dev(), storage(folder) {
        dev.random = engine::ScriptedRandom(seed);
        for (int i = 0; i < skipDraws; ++i) dev.random.Uniform(1, 6);
        dev.random.draws = 0;
        dev.resources = &resources;
        dev.storage = &storage;
        scene = std::make_unique<engine::Scene>(dev.Get());
        game = app::BuildGameScene(*scene);
        game.extras.save->newEasySeed = [seed] { return seed * 1000 + 1; };
        scene->Begin();
        scene->Step(1.0 / 60);
    }
    GameLogic& Logic() { return *game.board.gameLogic; }
    engine::SceneObject* Find(const std::string& name) { return scene->Find(name); }
    void Click(const std::string& name) {
        engine::SceneObject* o = Find(name);
        ASSERT_NE(o, nullptr) << name;
        if (auto* t = o->GetComponent<engine::UIToggle>()) t->Click();
        if (auto* b = o->GetComponent<engine::UIButton>()) b->Click();
    }
    // The user's die waits for a tap.
    bool UserDieLit() {
        GameDice& die = *game.board.diceComponents[0];
        return game.board.dice[0]->ActiveInHierarchy() && die.diceCollider->enabled;
    }
    // One frame of play; the user's seat taps its die at once and takes the piece the rules' bot
    // would take.
    void Frame() {
        GameLogic& logic = Logic();
        if (UserDieLit()) {
            game.board.diceComponents[0]->OnTap();
            rolls.push_back("0:" + std::to_string(logic.CurrentDiceCount()));
        } else if (!logic.GlobalPieces().empty()) {
            for (int k = 0; k < 4; ++k) {
                GamePiece& piece = *logic.GlobalPieces()[static_cast<size_t>(k)]->GetComponentInChildren<GamePiece>();
                if (piece.pieceCollider && piece.pieceCollider->enabled) {
                    logic.MovePiece(0, logic.ChooseBotPiece(0, logic.CurrentDiceCount()));
                    break;
                }
            }
        }
        scene->Step(1.0 / 60);
    }
    bool Over() { return Find("GameOverScreen")->ActiveSelf(); }
    // Plays until `until` holds at a frame where the user's die waits for its tap.
    template <class Until>
    void PlayUntil(Until until, int maxFrames = 2'000'000) {
        for (int f = 0; f < maxFrames && !Over(); ++f) {
            if (UserDieLit() && until()) return;
            Frame();
        }
    }
    std::vector<int> Winners() { return Logic().WinnerIndexList(); }
};

}  // namespace ludo::test
