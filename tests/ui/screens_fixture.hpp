/*
 * Wires a GameUI by hand to plain scene objects, so a test can change a toggle or call GameUI and
 * read the outcome from those same objects. SetUp creates the objects, points GameUI's fields at
 * them and starts the scene last. A toggle's change goes through its onValueChanged callback to
 * the GameUI handler given for its group. Tests reach the results through the fixture's pointers
 * and small accessors, and compare colours with a tolerance. TearDown removes the services object
 * while the scene and the analytics recorder still exist.
 */
#pragma once
#include <functional>
// A small headless scene holding GameUI and the controls it drives, without a board: enough to
// exercise the menu choices, the Play button animations, the badges and the game-over screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <array>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "game/game_board_setup.hpp"
#include "online/clients/analytics_client.hpp"
#include "online/firebase_manager.hpp"
#include "ui/game_ui.hpp"
#include "ui/generic_win_element.hpp"
#include "ui/toggles.hpp"

namespace ludo::test {

// Appends a full alpha byte to a 24-bit colour: 0xFF5A5A becomes 0xFF5A5AFF.
inline engine::Color Hex(unsigned rgb) { return engine::Color::FromHex((rgb << 8) | 0xFF); }

// Both palettes run red, blue, green, yellow, the order in which SetUp builds the colour toggles
// and sprites, so one index means the same colour in all of them.
inline const std::array<engine::Color, 4> kBright{Hex(0xFF5A5A), Hex(0x00C0FF), Hex(0x55E756), Hex(0xFFD85A)};
inline const std::array<engine::Color, 4> kDark{Hex(0xEA4335), Hex(0x4285F4), Hex(0x34A853), Hex(0xFBBC05)};

// Compares all four channels, alpha included. The default tolerance of 0.02 is about 5 steps of
// 255, and a failure prints both colours in full.
inline ::testing::AssertionResult Near(engine::Color a, engine::Color b, float tol = 0.02f) {
    if (std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol &&
        std::fabs(a.a - b.a) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.r << "," << a.g << "," << a.b << "," << a.a << ") vs (" << b.r
                                         << "," << b.g << "," << b.b << "," << b.a << ")";
}

class ScreensFixture : public ::testing::Test {
protected:
    engine::HeadlessDevices dev;
    // Built from dev, so dev must stay declared above it: members are initialised in declaration
    // order.
    engine::Scene scene{dev.Get()};
    // FirebaseManager keeps a plain pointer to this recorder, which is destroyed before the scene
    // because it is declared after it. Destroying the services object in TearDown comes before
    // both.
    RecordingAnalytics analytics;
    // These pointers are null until SetUp fills them, and they refer to objects and components
    // made through the scene, so the fixture never deletes them.
    engine::SceneObject* services = nullptr;
    GameUI* ui = nullptr;
    GameBoardSetup* setup = nullptr;
    engine::SceneObject* menu = nullptr;
    engine::SceneObject* board = nullptr;
    engine::SceneObject* controls = nullptr;
    engine::SceneObject* gameOver = nullptr;
    engine::SceneObject* button = nullptr;
    engine::UIImage* background = nullptr;
    engine::SceneObject* title = nullptr;
    std::vector<engine::UIToggle*> modeToggles, colorToggles, countToggles, themeToggles;

    // Makes one toggle per value under a shared ToggleGroup in the menu, so menu must be set
    // first. The member pointer says which field of the Value component receives the value: "Mode"
    // with Local and WithBot gives Mode0 holding Local and Mode1 holding WithBot. The toggles come
    // back in the order of the values.
    template <typename Value, typename Field>
    std::vector<engine::UIToggle*> Group(const std::string& name, std::vector<Field> values, Field Value::*field,
                                         void (GameUI::*handler)(engine::UIToggle&)) {
        auto& groupObj = scene.CreateObject(name, menu);
        auto& group = groupObj.AddComponent<engine::ToggleGroup>();
        std::vector<engine::UIToggle*> out;
        for (size_t i = 0; i < values.size(); ++i) {
            auto& o = scene.CreateObject(name + std::to_string(i), &groupObj);
            auto& t = o.AddComponent<engine::UIToggle>();
            o.AddComponent<Value>().*field = values[i];
            t.group = &group;
            // Bound through std::function: GCC 12 misreads a captured member pointer as uninitialised.
            std::function<void(GameUI&, engine::UIToggle&)> call = handler;
            t.onValueChanged.push_back([this, call](engine::UIToggle& tg) { call(*ui, tg); });
            // The first value starts switched on. The handler is already attached here, so a
            // notifying setter would call into GameUI while SetUp is still filling its fields.
            t.SetIsOnWithoutNotify(i == 0);
            group.toggles.push_back(&t);
            out.push_back(&t);
        }
        return out;
    }

    void SetUp() override {
        services = &scene.CreateObject("Services");
        services->AddComponent<FirebaseManager>().analytics = &analytics;
        setup = &scene.CreateObject("BoardSetup").AddComponent<GameBoardSetup>();

        auto& canvas = scene.CreateObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        // The three screens hang under the canvas, while the board is a world object outside it.
        menu = &scene.CreateObject("MainSelectionScreen", &canvas);
        board = &scene.CreateObject("GameplayBoard");
        controls = &scene.CreateObject("GameplayScreen", &canvas);
        gameOver = &scene.CreateObject("GameOverScreen", &canvas);

        auto& uiObj = scene.CreateObject("GameUI");
        ui = &uiObj.AddComponent<GameUI>();
        ui->GameBoardSetupRef = setup;
        ui->mainSelectionScreenPanel = menu;
        ui->gameplayBoard = board;
        ui->gameplayScreen = controls;
        ui->gameOverScreenPanel = gameOver;
        ui->brightColors = kBright;
        ui->darkColor = kDark;

        auto& bg = scene.CreateObject("PlayButtonBackground", menu);
        bg.AddComponent<engine::UIRect>();
        background = &bg.AddComponent<engine::UIImage>();
        // Matches the start state of the colour group, whose first toggle, Red, is the one
        // switched on.
        background->color = kBright[0];
        ui->playButtonBackground = background;
        button = &scene.CreateObject("PlayButton", &bg);
        ui->playButtonRect = &button->AddComponent<engine::UIRect>();

        auto& logo = scene.CreateObject("Logo", menu);
        ui->logoText = &logo.AddComponent<engine::UIText>();
        ui->logoText->text = "LUDO";

        // The first value of each group is the starting choice: Local, Red, Two and Bright.
        modeToggles = Group<GenericGameModeToggle>("Mode", std::vector{GameType::Local, GameType::WithBot},
                                                   &GenericGameModeToggle::gameType, &GameUI::OnValueChangedGameModeToggle);
        colorToggles = Group<GenericPlayerColorToggle>(
            "Color", std::vector{PlayerColor::Red, PlayerColor::Blue, PlayerColor::Green, PlayerColor::Yellow},
            &GenericPlayerColorToggle::playerColor, &GameUI::OnValueChangedPlayerColorToggle);
        countToggles = Group<GenericPlayerCountToggle>(
            "Players", std::vector{PlayerCount::Two, PlayerCount::Three, PlayerCount::Four},
            &GenericPlayerCountToggle::playerCount, &GameUI::OnValueChangedPlayerCountToggle);
        themeToggles = Group<GenericGameThemeToggle>("Theme", std::vector{GameTheme::Bright, GameTheme::Dark},
                                                     &GenericGameThemeToggle::gameTheme,
                                                     &GameUI::OnValueChangedGameThemeToggle);
        const char* names[] = {"red", "blue", "green", "yellow"};
        for (int j = 0; j < 4; ++j) {
            auto* img = &colorToggles[j]->gameObject().AddComponent<engine::UIImage>();
            // This starting sprite is in neither the bright nor the dark list, so a test can tell
            // when it has been replaced. For j = 1 it is art/scene_blue.svg, against
            // art/color_blue_bright.svg and art/color_blue_dark.svg.
            img->sprite = {std::string("art/scene_") + names[j] + ".svg", {60, 60}};
            ui->colorSelectionImages.push_back(img);
            ui->brightColorSprite.push_back({std::string("art/color_") + names[j] + "_bright.svg", {60, 60}});
            ui->darkColorSprite.push_back({std::string("art/color_") + names[j] + "_dark.svg", {60, 60}});
        }

        for (int k = 0; k < 3; ++k) {
            auto& row = scene.CreateObject("WinnerRow" + std::to_string(k + 1), gameOver);
            row.AddComponent<engine::UIImage>();
            // MedalImage finds the picture by child position, so Medal must stay the row's first
            // child and the picture the first child of Medal.
            auto& medal = scene.CreateObject("Medal", &row);
            scene.CreateObject("MedalImage", &medal).AddComponent<engine::UIImage>();
            ui->winnerListArray.push_back(&row);
        }
        title = &scene.CreateObject("GameOverTitle", gameOver);
        ui->gameOverTitielImageRect = &title->AddComponent<engine::UIRect>();
        ui->winnerListText = &scene.CreateObject("WinnerListText", gameOver).AddComponent<engine::UIText>();

        for (int e = 0; e < 4; ++e) {
            auto& badge = scene.CreateObject("WinElement" + std::to_string(e + 1), board);
            auto& win = badge.AddComponent<GenericWinElement>();
            win.winRankBackground = &badge.AddComponent<engine::SpriteRenderer>();
            win.winRankImage = &scene.CreateObject("Rank", &badge).AddComponent<engine::SpriteRenderer>();
            // Badges start hidden, so one that is active later was shown during the test.
            badge.SetActive(false);
            ui->winElements[e] = &badge;
        }
        // Names count from 1 but the list from 0: index 0 holds art/rank_1.svg.
        for (int r = 1; r <= 3; ++r) ui->winRankSprites.push_back({"art/rank_" + std::to_string(r) + ".svg", {0.5f, 0.5f}});

        // Comes last, so that components starting with the scene find GameUI's references already
        // set.
        scene.Begin();
    }

    // The services instance is class-wide: it must not outlive this scene.
    void TearDown() override { scene.Destroy(*services); }

    // Takes a row index from 0 to 2; row 0 is the object WinnerRow1.
    engine::UIImage& RowImage(int k) { return *ui->winnerListArray[k]->GetComponent<engine::UIImage>(); }
    engine::UIImage& MedalImage(int k) {
        return *ui->winnerListArray[k]->Child(0)->Child(0)->GetComponent<engine::UIImage>();
    }
    // Takes an index from 0 to 3; badge 0 is the object WinElement1.
    GenericWinElement& Badge(int e) { return *ui->winElements[e]->GetComponent<GenericWinElement>(); }
};

}  // namespace ludo::test
