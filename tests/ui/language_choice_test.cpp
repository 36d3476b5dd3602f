// The language a start speaks (--lang, then the remembered choice, then the environment) and the
// Language pill that changes the remembered choice.
#include <gtest/gtest.h>

#include <map>

#include "engine/devices.hpp"
#include "engine/log.hpp"
#include "engine/translate.hpp"
#include "game_scene_fixture.hpp"
#include "ui/language_choice.hpp"

namespace ludo::test {
namespace {

TEST(StartLanguageTest, TheFlagThenTheChoiceThenTheEnvironment) {
    const std::map<std::string, std::string> spanishMachine = {{"LANG", "es_ES.UTF-8"}};
    auto env = [&](const char* name) -> const char* {
        auto it = spanishMachine.find(name);
        return it == spanishMachine.end() ? nullptr : it->second.c_str();
    };
    struct Case {
        const char* flag;
        int remembered;  // -1: nothing remembered
        const char* language;
        bool logged;
    };
    const Case cases[] = {
        {"", -1, "es", false},
        {"", 5, "hi", false},   // ShippedLanguages()[5]
        {"", 0, "en", false},   // English chosen on a Spanish machine
        {"de", 5, "de", false},
        {"", 7, "es", true},    // a number past the languages: the environment's, and one line
        {"", -3, "es", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flag) + " " + std::to_string(c.remembered));
        engine::MemoryPrefs prefs;
        if (c.remembered != -1) prefs.SetInt(LanguageChoice::kPrefKey, c.remembered);
        engine::LogCapture log;
        EXPECT_EQ(StartLanguage(c.flag, &prefs, env), c.language);
        EXPECT_EQ(log.Contains("Preference \"language\""), c.logged);
    }
    EXPECT_EQ(StartLanguage("", nullptr, env), "es");
}

TEST(StartLanguageTest, TheFlagTakesShippedCodesAndNamesThemOtherwise) {
    std::string error;
    EXPECT_EQ(LanguageFlag("pt-BR", error), "pt_BR");
    EXPECT_EQ(LanguageFlag("hi", error), "hi");
    for (const char* bad : {"xx", "", "klingon", "\x1b[2J"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(LanguageFlag(bad, error), std::nullopt);
        EXPECT_NE(error.find("the game speaks en, es, pt_BR, fr, de, hi, id"), std::string::npos) << error;
        EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;
    }
}

TEST(LanguageChoiceTest, ThePillStepsThroughTheLanguagesAndRemembersAtOnce) {
    engine::HeadlessDevices dev;
    dev.prefs.SetInt(LanguageChoice::kPrefKey, 5);  // Hindi chosen before; this run speaks English
    engine::Scene scene(dev.Get());
    auto& choice = scene.CreateObject("Language").AddComponent<LanguageChoice>();
    choice.label = &scene.CreateObject("Label").AddComponent<engine::UIText>();
    choice.hint = &scene.CreateObject("Hint").AddComponent<engine::UIText>();
    scene.Step(1.0 / 60);
    ASSERT_EQ(engine::CurrentLanguage(), "en");
    EXPECT_EQ(choice.label->text, "हिन्दी");
    EXPECT_EQ(choice.hint->text, "from the next start");
    const char* names[] = {"Bahasa Indonesia", "English", "Español", "Português (Brasil)"};
    const int stored[] = {6, 0, 1, 2};
    for (int i = 0; i < 4; ++i) {
        choice.Next();
        EXPECT_EQ(choice.label->text, names[i]);
        EXPECT_EQ(dev.prefs.GetInt(LanguageChoice::kPrefKey, -1), stored[i]);
        // Back on the language this run speaks, nothing waits for a restart.
        EXPECT_EQ(choice.hint->text, stored[i] == 0 ? "tap to change" : "from the next start");
    }
}

}  // namespace
}  // namespace ludo::test
