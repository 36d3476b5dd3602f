/*
 * Settles which language a start speaks and lets the player pick another for later starts.
 * StartLanguage and LanguageFlag work before the screens exist, while LanguageChoice keeps the
 * spoken and the chosen index apart and shows both through Show.
 */
#include "ui/language_choice.hpp"

#include "engine/log.hpp"
#include "engine/translate.hpp"

namespace ludo {

namespace {

// An unknown code gives 0, the first shipped language, so the result can index the list.
int IndexOf(const std::string& code) {
    const auto& languages = engine::ShippedLanguages();
    for (size_t i = 0; i < languages.size(); ++i)
        if (code == languages[i].code) return static_cast<int>(i);
    return 0;
}

std::optional<int> Remembered(const engine::IPrefs* prefs) {
    if (!prefs || !prefs->HasKey(LanguageChoice::kPrefKey)) return std::nullopt;
    const int stored = prefs->GetInt(LanguageChoice::kPrefKey, 0);
    // The stored number is used as an index into the list, so it must be checked against the
    // list's present size.
    if (stored < 0 || stored >= static_cast<int>(engine::ShippedLanguages().size())) {
        engine::Log("Preference \"language\" holds " + std::to_string(stored) +
                    ", not a language of the game; the environment's language is used");
        return std::nullopt;
    }
    return stored;
}

}  // namespace

std::string StartLanguage(const std::string& flag, const engine::IPrefs* prefs,
                          const std::function<const char*(const char*)>& env) {
    if (!flag.empty()) return flag;
    if (const auto index = Remembered(prefs)) return engine::ShippedLanguages()[static_cast<size_t>(*index)].code;
    return engine::LanguageFromEnvironment(env);
}

std::optional<std::string> LanguageFlag(const std::string& value, std::string& error) {
    if (auto code = engine::ShippedLanguage(value)) return code;
    std::string codes;
    for (const engine::Language& l : engine::ShippedLanguages()) codes += std::string(codes.empty() ? "" : ", ") + l.code;
    error = "--lang \"" + engine::Quoted(value, 40) + "\": the game speaks " + codes;
    return std::nullopt;
}

void LanguageChoice::Awake() {
    speaking_ = IndexOf(engine::CurrentLanguage());
    // The two differ when, for example, a flag overrode the remembered choice for this run.
    chosen_ = Remembered(scene().devices().prefs).value_or(speaking_);
    Show();
}

void LanguageChoice::Next() {
    // Wraps past the end: with three languages, index 2 gives 3 % 3 = 0.
    chosen_ = (chosen_ + 1) % static_cast<int>(engine::ShippedLanguages().size());
    if (engine::IPrefs* prefs = scene().devices().prefs) prefs->SetInt(kPrefKey, chosen_);
    Show();
}

void LanguageChoice::Show() {
    if (label) label->text = engine::ShippedLanguages()[static_cast<size_t>(chosen_)].name;
    if (hint) hint->text = chosen_ == speaking_ ? engine::Tr("tap to change") : engine::Tr("from the next start");
}

}  // namespace ludo
