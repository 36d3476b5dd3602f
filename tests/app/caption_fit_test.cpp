// Every text of every screen of the real game scene, laid out by the real text renderer, stays in
// its rectangle: no wider than it and, past one line, no taller. Run on the English texts, in each
// shipped language through the game's own catalogues, on a stand-in translation that makes every word 40%
// longer with accented letters (as German and French run longer) and on one in Devanagari (whose
// lines stand taller), in both themes and in a portrait and a landscape window.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>

#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "app/game_scene.hpp"
#include "engine/draw.hpp"
#include "engine/engine.hpp"
#include "engine/translate.hpp"
#include "online/firebase_manager.hpp"
#include "platform/renderer.hpp"
#include "ui/dice_record_panel.hpp"
#include "ui/game_save.hpp"
#include "ui/game_ui.hpp"
#include "ui/leave_question.hpp"
#include "ui/skip_to_results.hpp"

namespace ludo::test {
namespace {

// Every word 40% longer, its letters accented; mark-up, digits, signs and line breaks kept.
std::string Lengthened(const std::string& text) {
    static const std::unordered_map<char, const char*> accented{
        {'a', "á"}, {'e', "é"}, {'i', "í"}, {'o', "ö"}, {'u', "ü"}, {'c', "ç"}, {'n', "ñ"}, {'y', "ý"},
        {'A', "Á"}, {'E', "É"}, {'I', "Í"}, {'O', "Ö"}, {'U', "Ü"}, {'C', "Ç"}, {'N', "Ñ"}, {'Y', "Ý"}};
    std::string out;
    float extra = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<') {
            // A colour tag stays as it is.
            const std::size_t end = text.find('>', i);
            if (end != std::string::npos) {
                out.append(text, i, end - i + 1);
                i = end;
                continue;
            }
        }
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter) {
            out += c;
            continue;
        }
        const auto it = accented.find(c);
        const std::string drawn = it != accented.end() ? it->second : std::string(1, c);
        out += drawn;
        for (extra += 0.4f; extra >= 1; extra -= 1) out += drawn;
    }
    return out;
}

// Every letter a Devanagari syllable, conjuncts and vowel signs among them: lines as tall as Hindi's
// and drawn with the Devanagari font, Latin digits and signs kept.
std::string InDevanagari(const std::string& text) {
    static const char* const syllables[] = {"क", "हि", "न्दी", "रो", "ल", "क्षि", "में", "प"};
    std::string out;
    std::size_t k = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<') {
            const std::size_t end = text.find('>', i);
            if (end != std::string::npos) {
                out.append(text, i, end - i + 1);
                i = end;
                continue;
            }
        }
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            out += syllables[k++ % std::size(syllables)];
        else
            out += c;
    }
    return out;
}

// "en", a catalogue's language, or a stand-in: "long" (40% longer words) or "deva" (Devanagari).
using Words = std::string;
using Size = std::pair<int, int>;

class CaptionFit : public ::testing::TestWithParam<std::tuple<Words, GameTheme, Size>> {
protected:
    engine::HeadlessDevices dev;
    std::unique_ptr<engine::Scene> scene;
    app::GameSceneObjects game;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<platform::Renderer> renderer;
    std::unordered_map<engine::UIText*, std::string> translated_;  // the text each was last given

    static bool StandIn(const Words& w) { return w == "en" || w == "long" || w == "deva"; }
    static std::filesystem::path Catalogues() {
        return engine::CatalogueFolder(std::filesystem::read_symlink("/proc/self/exe"));
    }

    void SetUp() override {
        // A shipped language plays through the game's own catalogues, as --lang would choose it, so
        // that texts built from parts are laid out in it too.
        if (const Words words = std::get<0>(GetParam()); !StandIn(words)) {
            std::string error;
            ASSERT_TRUE(engine::UseLanguage(words, Catalogues(), error)) << error;
        }
        ASSERT_EQ(TTF_Init(), 0);
        const Size size = std::get<2>(GetParam());
        surface = SDL_CreateRGBSurfaceWithFormat(0, size.first, size.second, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(sdl, nullptr);
        platform::RendererOptions options;
        options.assetsRoot = std::string(LUDO_SOURCE_DIR) + "/assets";
        renderer = std::make_unique<platform::Renderer>(sdl, options);
        renderer->KeepDrawnTexts(true);

        dev.resources = &folder;
        engine::Devices d = dev.Get();
        d.screenWidth = size.first;
        d.screenHeight = size.second;
        scene = std::make_unique<engine::Scene>(d);
        game = app::BuildGameScene(*scene);
        scene->Step(1.0 / 60);
        if (std::get<1>(GetParam()) == GameTheme::Dark) Tap("ThemeDark");
    }
    void TearDown() override {
        std::string error;
        if (!StandIn(std::get<0>(GetParam()))) engine::UseLanguage("en", Catalogues(), error);
        scene.reset();
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        TTF_Quit();
        SDL_Quit();
    }

    void Tap(const std::string& name) {
        engine::SceneObject* o = scene->Find(name);
        ASSERT_NE(o, nullptr) << name;
        scene->Tap(engine::Scene::CanvasToReference(o->GetComponent<engine::UIRect>()->CentreCanvas()));
    }
    engine::SceneObject& Show(const std::string& name, bool shown = true) {
        engine::SceneObject* o = scene->Find(name);
        EXPECT_NE(o, nullptr) << name;
        if (!o) return scene->Root();
        o->SetActive(shown);
        return *o;
    }

    // Gives every text its stand-in translation (again, if the game wrote it anew since).
    void Translate() {
        const Words words = std::get<0>(GetParam());
        if (words != "long" && words != "deva") return;
        std::vector<engine::UIText*> texts;
        scene->Root().GetComponentsInChildren(texts);
        for (engine::UIText* t : texts) {
            auto it = translated_.find(t);
            if (it != translated_.end() && it->second == t->text) continue;
            if (words == "long") {
                t->text = Lengthened(t->text);
            } else {
                t->text = InDevanagari(t->text);
            }
            translated_[t] = t->text;
        }
    }

    // Lays out the frame's texts as a drawn frame would and fails for each that leaves its box.
    void ExpectFit(const std::string& screen) {
        scene->Step(1.0 / 60);
        Translate();
        std::vector<engine::DrawItem> items;
        engine::BuildDrawList(*scene, items);
        std::erase_if(items, [](const engine::DrawItem& i) { return i.kind != engine::DrawItem::Kind::Text; });
        renderer->Track(items);
        int checked = 0;
        for (const platform::DrawnText& d : renderer->DrawnTexts()) {
            if (d.text->text.empty()) continue;
            ++checked;
            const std::string name = d.text->gameObject().Name() + " \"" + d.text->text + "\" drawn " +
                                     std::to_string(d.w) + " x " + std::to_string(d.h) + " at " +
                                     std::to_string(d.pixelSize) + " px in a box of " + std::to_string(d.boxW) +
                                     " x " + std::to_string(d.boxH);
            EXPECT_LE(d.w, d.boxW + 1) << screen << ": " << name << " is wider than its box";
            // One line may stand taller than a flat box; a second line must be in the box.
            if (d.h > 1.5f * d.pixelSize) {
                EXPECT_LE(d.h, d.boxH + 1) << screen << ": " << name << " is taller than its box";
            }
        }
        EXPECT_GT(checked, 0) << screen << " drew no text";
    }

private:
    engine::FolderResources folder{LUDO_SOURCE_DIR};
};

TEST_P(CaptionFit, EveryTextOfEveryScreenStaysInItsBox) {
    Tap("ModeBot");
    Show(game.extras.save->resumeButton->Name());
    game.services.firebase->zorvikGamesButton->gameObject().SetActive(true);
    ExpectFit("selection screen");
    for (const char* panel : {"RulesPanel", "PrivacyPanel", "HowToPlayPanel", "ConsentQuestion", "NamesPanel"}) {
        Show(panel);
        ExpectFit(panel);
        Show(panel, false);
    }
    game.services.firebase->updatePanel->SetActive(true);
    if (auto* message = scene->Find("UpdateMessage"))
        message->GetComponent<engine::UIText>()->text = "New version is available with a fix for saved games";
    ExpectFit("update prompt");
    game.services.firebase->updatePanel->SetActive(false);
    game.services.firebase->gamePromoPanel->SetActive(true);
    ExpectFit("other games");
    game.services.firebase->gamePromoPanel->SetActive(false);

    for (const char* online : {"OnlineScreen", "HostScreen", "JoinScreen"}) {
        Show(online);
        ExpectFit(online);
        Show(online, false);
    }
    Show("HostScreen");
    Show("HostSettings", false);
    Show("HostRoom");
    ExpectFit("host's room");
    Show("HostScreen", false);
    Show("ReconnectingNote");
    ExpectFit("reconnecting");
    Show("ReconnectingNote", false);

    Tap("PlayersFour");
    Tap("PlayButton");
    scene->Step(1.0 / 60);
    game.extras.skip->button->SetActive(true);
    ExpectFit("game");
    game.desktop.leaveQuestion->panel->SetActive(true);
    ExpectFit("leave question");
    game.desktop.leaveQuestion->panel->SetActive(false);
    game.extras.dicePanel->gameObject().SetActive(true);
    ExpectFit("dice record panel");
    game.extras.dicePanel->gameObject().SetActive(false);
    game.ui->ShowGameOverScreen({1, 2, 3});
    ExpectFit("game over");
}

const std::vector<Words> kWords{"en", "de", "es", "fr", "hi", "id", "pt_BR", "long", "deva"};

INSTANTIATE_TEST_SUITE_P(WordsThemesAndSizes, CaptionFit,
                         ::testing::Combine(::testing::ValuesIn(kWords),
                                            ::testing::Values(GameTheme::Bright, GameTheme::Dark),
                                            ::testing::Values(Size{540, 960}, Size{1280, 720})),
                         [](const auto& info) {
                             const Size size = std::get<2>(info.param);
                             return std::get<0>(info.param) + "_" +
                                    (std::get<1>(info.param) == GameTheme::Dark ? "Dark" : "Bright") + "_" +
                                    std::to_string(size.first) + "x" + std::to_string(size.second);
                         });

}  // namespace
}  // namespace ludo::test
