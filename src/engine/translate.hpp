#pragma once
// Player-visible texts in the player's language, through gettext's "ludo" text domain. The English
// text is the key: a text without a translation, or a language without a catalogue, stays exactly
// as written. Log lines, event names, keys and file names never go through here.
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Marks a text for the translators' template where it is written (a table, say) and returns it as it
// is; Tr translates it where it is shown.
constexpr const char* N_(const char* english) { return english; }

// The text in the chosen language.
std::string Tr(const char* english);
// A text that counts something: in English `singular` for 1 and `plural` otherwise; a catalogue
// has as many forms as its language needs. Fill its "%d" with the number afterwards.
std::string TrN(const char* singular, const char* plural, unsigned long n);
// A short text whose meaning depends on where it is shown; `context` tells the translator (and the
// catalogue) which one this is.
std::string TrC(const char* context, const char* english);

// Fills a pattern's %s and %d, in order, with `args` (already bounded outside text); %1$s, %2$d ...
// take them by number, so that a translation can put them in another order. "%%" is one percent
// sign; a directive with no argument is left as it is.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> args);

// A language the game ships, by gettext's code and by its own name.
struct Language {
    const char* code;  // "en", "es", "pt_BR", ...
    const char* name;  // as its speakers write it: "Español", "Deutsch", ...
};
// English first, then the translated languages in the order the Language control lists them.
const std::vector<Language>& ShippedLanguages();

// The shipped language a code names: "es", "es_ES", "es-ES.UTF-8@euro" and "ES" all name Spanish;
// any Portuguese is Brazilian Portuguese, the only one shipped; "C" and "POSIX" are English.
// nullopt for a language the game does not speak.
std::optional<std::string> ShippedLanguage(std::string_view code);

// The language gettext would choose from LANGUAGE, LC_ALL, LC_MESSAGES and LANG as `get` reads
// them: the locale is the first of LC_ALL, LC_MESSAGES, LANG that is set; a "C" or "POSIX" locale
// (or none) is English whatever LANGUAGE says; otherwise LANGUAGE's list, if set, is tried in order
// instead of the locale. The first entry the game speaks wins; English when none does.
std::string LanguageFromEnvironment(const std::function<const char*(const char*)>& get);

// Where the catalogues are: <folder>/<code>/LC_MESSAGES/ludo.mo. In a build folder share/locale/
// beside the program; installed, the prefix's share/locale/.
std::filesystem::path CatalogueFolder(const std::filesystem::path& executable);

// Makes every later Tr speak `code` (a shipped code), from the catalogues in `folder`, whether or
// not the machine has that locale generated: the messages' locale becomes C.UTF-8 with the
// language named on its own, and numbers, dates and everything else stay in the "C" locale.
// Returns false with the reason when the language has no catalogue there (its texts then stay
// English) or the messages' locale cannot be set.
bool UseLanguage(const std::string& code, const std::filesystem::path& folder, std::string& error);

// The code last given to UseLanguage ("en" before).
const std::string& CurrentLanguage();

}  // namespace engine
