// The layout of every screen of the real game scene: no two controls a player can see on one screen
// overlap, and none runs off the canvas, in both themes, in the smallest and a tall portrait window and
// in two landscape ones (where the canvas is as wide as the window).
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "app/game_scene.hpp"
#include "engine/engine.hpp"
#include "online/firebase_manager.hpp"
#include "ui/game_save.hpp"
#include "ui/dice_record_panel.hpp"
#include "ui/game_ui.hpp"
#include "ui/leave_question.hpp"
#include "ui/skip_to_results.hpp"

namespace ludo::test {
namespace {

struct Box {
    engine::Vec2 min, max;
};

// The control's rectangle on its canvas at the size its screen draws it (a screen shrunk above a
// banner shrinks its controls), without the control's own pulse or spin.
Box BoxOf(const engine::UIRect& rect) {
    const engine::Vec2 c = rect.CentreCanvas();
    const engine::SceneObject* parent = rect.gameObject().Parent();
    const engine::Vec2 scale = parent ? parent->WorldMatrix().Scale() : engine::Vec2{1, 1};
    const engine::Vec2 half{rect.size.x * scale.x / 2, rect.size.y * scale.y / 2};
    return {{c.x - half.x, c.y - half.y}, {c.x + half.x, c.y + half.y}};
}

bool Overlap(const Box& a, const Box& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// The screen a control belongs to: the child of its canvas that holds it.
const engine::SceneObject* ScreenOf(const engine::SceneObject& o) {
    const engine::SceneObject* s = &o;
    while (s->Parent() && !s->Parent()->GetComponent<engine::Canvas>()) s = s->Parent();
    return s;
}

struct Shown {
    std::string name;
    const engine::SceneObject* screen;
    Box box;
};

// Every button and toggle shown, with its screen and box; the debug builds' tiny roll buttons are
// no player's controls and are left out.
std::vector<Shown> ShownControls(engine::Scene& scene) {
    std::vector<engine::UIButton*> buttons;
    std::vector<engine::UIToggle*> toggles;
    scene.Root().GetComponentsInChildren(buttons);
    scene.Root().GetComponentsInChildren(toggles);
    std::vector<engine::Component*> all(buttons.begin(), buttons.end());
    all.insert(all.end(), toggles.begin(), toggles.end());
    std::vector<Shown> out;
    for (engine::Component* c : all) {
        const engine::SceneObject& o = c->gameObject();
        const auto* rect = o.GetComponent<engine::UIRect>();
        if (!rect || !o.ActiveInHierarchy() || o.Name().starts_with("TestRoll")) continue;
        out.push_back({o.Name(), ScreenOf(o), BoxOf(*rect)});
    }
    return out;
}

using Size = std::pair<int, int>;

class ScreenLayout : public ::testing::TestWithParam<std::tuple<GameTheme, Size>> {
protected:
    engine::HeadlessDevices dev;
    std::unique_ptr<engine::Scene> scene;
    app::GameSceneObjects game;

    void SetUp() override {
        dev.resources = &folder;
        engine::Devices d = dev.Get();
        d.screenWidth = std::get<1>(GetParam()).first;
        d.screenHeight = std::get<1>(GetParam()).second;
        scene = std::make_unique<engine::Scene>(d);
        game = app::BuildGameScene(*scene);
        scene->Step(1.0 / 60);
        if (std::get<0>(GetParam()) == GameTheme::Dark) Tap("ThemeDark");
    }
    void TearDown() override { scene.reset(); }

    void Tap(const std::string& name) {
        engine::SceneObject* o = scene->Find(name);
        ASSERT_NE(o, nullptr) << name;
        scene->Tap(engine::Scene::CanvasToReference(o->GetComponent<engine::UIRect>()->CentreCanvas()));
    }
    void Show(engine::SceneObject* o) {
        ASSERT_NE(o, nullptr);
        o->SetActive(true);
    }

    // Fails for every pair of shown controls of one screen that overlap, and every control that
    // leaves the canvas.
    void ExpectApart(const std::string& screen) {
        const std::vector<Shown> shown = ShownControls(*scene);
        ASSERT_FALSE(shown.empty()) << screen;
        const float half = scene->CanvasWidth() / 2;
        for (size_t i = 0; i < shown.size(); ++i) {
            const Box& b = shown[i].box;
            EXPECT_TRUE(b.min.x >= -half && b.max.x <= half && b.min.y >= -427 && b.max.y <= 427)
                << screen << ": " << shown[i].name << " runs off the screen";
            for (size_t j = i + 1; j < shown.size(); ++j) {
                if (shown[i].screen != shown[j].screen) continue;
                EXPECT_FALSE(Overlap(b, shown[j].box))
                    << screen << ": " << shown[i].name << " and " << shown[j].name << " overlap";
            }
        }
    }

private:
    engine::FolderResources folder{LUDO_SOURCE_DIR};
};

TEST_P(ScreenLayout, NoTwoShownControlsOfAScreenOverlap) {
    // The selection screen with everything it can show at once: the bot levels, Resume for a saved
    // game and the other-games button of a backend that promotes games.
    Tap("ModeBot");
    Show(game.extras.save->resumeButton);
    Show(&game.services.firebase->zorvikGamesButton->gameObject());
    ExpectApart("selection screen");
    // In pass-and-play the Names button stands where the bot levels were.
    Tap("ModeLocal");
    ExpectApart("selection screen, pass-and-play");
    Tap("ModeBot");

    // A WithBot game of four, with Skip to results offered.
    Tap("PlayersFour");
    Tap("PlayButton");
    scene->Step(1.0 / 60);
    Show(game.extras.skip->button);
    ExpectApart("game");

    game.desktop.leaveQuestion->panel->SetActive(true);
    ExpectApart("leave question");
    game.desktop.leaveQuestion->panel->SetActive(false);

    Show(&game.extras.dicePanel->gameObject());
    ExpectApart("dice record panel");
    game.extras.dicePanel->gameObject().SetActive(false);

    game.ui->ShowGameOverScreen({1, 2, 3});
    ExpectApart("game over");

    Show(game.services.firebase->updatePanel);
    ExpectApart("update prompt");
    game.services.firebase->updatePanel->SetActive(false);
    Show(game.services.firebase->gamePromoPanel);
    ExpectApart("other games");
    game.services.firebase->gamePromoPanel->SetActive(false);

    // The panels of the selection screen, and the question of the first start.
    for (const char* panel : {"PrivacyPanel", "HowToPlayPanel", "NamesPanel", "ConsentQuestion"}) {
        Show(scene->Find(panel));
        ExpectApart(panel);
        scene->Find(panel)->SetActive(false);
    }
}

INSTANTIATE_TEST_SUITE_P(ThemesAndSizes, ScreenLayout,
                         ::testing::Combine(::testing::Values(GameTheme::Bright, GameTheme::Dark),
                                            ::testing::Values(Size{360, 640}, Size{540, 960}, Size{1280, 720},
                                                              Size{1920, 1080})),
                         [](const auto& info) {
                             const Size size = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param) == GameTheme::Dark ? "Dark" : "Bright") + "_" +
                                    std::to_string(size.first) + "x" + std::to_string(size.second);
                         });

}  // namespace
}  // namespace ludo::test
