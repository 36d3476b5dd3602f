// The game's texts through gettext: the language from the environment as gettext would choose it,
// catalogues found whatever locales the machine has, English wherever a catalogue or a text is
// missing, and numbers that stay in the "C" locale.
#include "engine/translate.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <map>
#include <string>

namespace engine {
namespace {

TEST(TranslateTest, TheEnvironmentPicksTheLanguageAsGettextWould) {
    struct Case {
        std::map<std::string, std::string> env;
        const char* language;
    };
    const Case cases[] = {
        {{}, "en"},
        {{{"LANG", "es_ES.UTF-8"}}, "es"},
        {{{"LANG", "pt_BR.UTF-8"}}, "pt_BR"},
        {{{"LANG", "pt_PT.UTF-8"}}, "pt_BR"},  // the one Portuguese the game speaks
        {{{"LANG", "de_AT.UTF-8@euro"}}, "de"},
        {{{"LANG", "hi_IN"}}, "hi"},
        {{{"LANG", "id_ID.UTF-8"}}, "id"},
        {{{"LANG", "ja_JP.UTF-8"}}, "en"},
        {{{"LC_MESSAGES", "fr_FR.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "fr"},
        {{{"LC_ALL", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}, {"LANG", "es_ES.UTF-8"}}, "de"},
        {{{"LC_ALL", ""}, {"LANG", "es_ES.UTF-8"}}, "es"},  // set but empty counts as unset
        // LANGUAGE is a list tried in order, ahead of the locale...
        {{{"LANGUAGE", "fr:de"}, {"LANG", "es_ES.UTF-8"}}, "fr"},
        {{{"LANGUAGE", "ja:de_DE:fr"}, {"LANG", "es_ES.UTF-8"}}, "de"},
        {{{"LANGUAGE", "en_GB:de"}, {"LANG", "de_DE.UTF-8"}}, "en"},
        {{{"LANGUAGE", "ja"}, {"LANG", "de_DE.UTF-8"}}, "en"},  // gettext does not fall back on LANG either
        {{{"LANGUAGE", ""}, {"LANG", "id_ID.UTF-8"}}, "id"},
        {{{"LANGUAGE", "hi"}, {"LANG", "C.UTF-8"}}, "hi"},
        // ... but not under the C locale, where gettext ignores it.
        {{{"LANGUAGE", "de"}}, "en"},
        {{{"LANGUAGE", "de"}, {"LANG", "C"}}, "en"},
        {{{"LANGUAGE", "de"}, {"LC_ALL", "POSIX"}, {"LANG", "fr_FR.UTF-8"}}, "en"},
        {{{"LANG", "C.UTF-8"}}, "en"},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const auto& [k, v] : c.env) trace += k + "=" + v + " ";
        SCOPED_TRACE(trace);
        EXPECT_EQ(LanguageFromEnvironment([&](const char* name) -> const char* {
                      auto it = c.env.find(name);
                      return it == c.env.end() ? nullptr : it->second.c_str();
                  }),
                  c.language);
    }
}

TEST(TranslateTest, CodesNameShippedLanguagesOrNone) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"es", "es"},           {"ES", "es"},       {"es-MX", "es"},   {"fr_CA.UTF-8", "fr"},
        {"pt", "pt_BR"},        {"pt-br", "pt_BR"}, {"hi_IN", "hi"},   {"C", "en"},
        {"en_US.UTF-8", "en"},  {"id", "id"},       {"ja", std::nullopt}, {"", std::nullopt},
        {"e5", std::nullopt},   {"_DE", std::nullopt}, {"deutsch", std::nullopt},
        {"../../etc/passwd", std::nullopt}, {"de_DE\x1b[2J", std::nullopt}, {"fr fr", std::nullopt},
    };
    for (const auto& [code, shipped] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(ShippedLanguage(code), shipped);
    }
    EXPECT_EQ(ShippedLanguage(std::string(100, 'a')), std::nullopt);
}

TEST(TranslateTest, FillPutsTheArgumentsInOrderOrByNumber) {
    struct Case {
        const char* pattern;
        std::initializer_list<std::string_view> args;
        const char* filled;
    };
    const Case cases[] = {
        {"%s wins!", {"Red"}, "Red wins!"},
        {"Seat %d: %s", {"2", "Bot"}, "Seat 2: Bot"},
        {"%2$s au siège %1$s", {"2", "Bot"}, "Bot au siège 2"},
        {"%1$s, %1$s", {"ha"}, "ha, ha"},
        {"100%% %s", {"fair"}, "100% fair"},
        {"%s and %s", {"one"}, "one and %s"},  // a directive with no argument stays
        {"%3$s", {"a", "b"}, "%3$s"},
        {"%0$s %x %", {"a"}, "%0$s %x %"},
        {"%s", {"50%d"}, "50%d"},  // an argument is not read as a pattern
        {"no directive", {"x"}, "no directive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Fill(c.pattern, c.args), c.filled);
    }
}

// The catalogue of tests/engine/catalogue/fr.po, built by the build into LUDO_TEST_CATALOGUES.
class CatalogueTest : public ::testing::Test {
protected:
    const std::filesystem::path folder = LUDO_TEST_CATALOGUES;
    void TearDown() override {
        std::string error;
        UseLanguage("en", folder, error);
    }
};

TEST_F(CatalogueTest, ALanguageSpeaksFromItsCatalogueWithoutItsLocaleGenerated) {
    std::string error;
    ASSERT_TRUE(UseLanguage("fr", folder, error)) << error;
    EXPECT_EQ(CurrentLanguage(), "fr");
    EXPECT_EQ(Tr("Home"), "Accueil");
    EXPECT_EQ(TrC("seat label", "You"), "Vous");
    EXPECT_EQ(Tr("You"), "Toi");
    EXPECT_EQ(TrC("emote", "You"), "You");  // a context the catalogue lacks
    EXPECT_EQ(Tr("Not yet translated"), "Not yet translated");
    EXPECT_EQ(Tr("Never marked"), "Never marked");
    // The catalogue's own plural rule: French counts 0 as one.
    EXPECT_EQ(Fill(TrN("%d roll", "%d rolls", 0), {"0"}), "0 lancer");
    EXPECT_EQ(Fill(TrN("%d roll", "%d rolls", 1), {"1"}), "1 lancer");
    EXPECT_EQ(Fill(TrN("%d roll", "%d rolls", 2), {"2"}), "2 lancers");
    EXPECT_EQ(Fill(Tr("Seat %1$s: %2$s"), {"3", "Bot"}), "Bot au siège 3");
    // Numbers in logs and JSON keep the "C" locale's point.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char number[16];
    std::snprintf(number, sizeof number, "%.2f", 0.25);
    EXPECT_STREQ(number, "0.25");

    ASSERT_TRUE(UseLanguage("en", folder, error)) << error;
    EXPECT_EQ(Tr("Home"), "Home");
    EXPECT_EQ(TrC("seat label", "You"), "You");
    EXPECT_EQ(Fill(TrN("%d roll", "%d rolls", 0), {"0"}), "0 rolls");
    EXPECT_EQ(Fill(TrN("%d roll", "%d rolls", 1), {"1"}), "1 roll");
}

TEST_F(CatalogueTest, AMissingCatalogueLeavesTheTextsInEnglish) {
    std::string error;
    ASSERT_TRUE(UseLanguage("fr", folder, error)) << error;
    ASSERT_EQ(Tr("Home"), "Accueil");
    const std::pair<const char*, std::filesystem::path> cases[] = {
        {"de", folder},                  // no catalogue of the language
        {"fr", folder / "nothing here"}, // no catalogues at all
    };
    for (const auto& [code, where] : cases) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(UseLanguage(code, where, error));
        EXPECT_NE(error.find(std::string("No catalogue for ") + code), std::string::npos) << error;
        EXPECT_EQ(Tr("Home"), "Home");
        EXPECT_EQ(Fill(TrN("%d roll", "%d rolls", 0), {"0"}), "0 rolls");
    }
}

}  // namespace
}  // namespace engine
