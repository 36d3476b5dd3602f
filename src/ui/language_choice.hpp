#pragma once
// The language of the game's texts. A start speaks, in this order: the language `--lang` names, the
// one chosen on the selection screen (remembered in the preference "language", an index into
// engine::ShippedLanguages()), or the one the environment asks for (LANGUAGE, LC_ALL, LC_MESSAGES,
// LANG). The screens are built in one language, so a choice made on the selection screen is spoken
// from the next start on; the Language pill says so until then.
#include <functional>
#include <optional>
#include <string>

#include "engine/devices.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"

namespace ludo {

// The code a start speaks: `flag` (already checked) if not empty, else the remembered choice, else
// the environment's as `env` reads it. A remembered number that names no language is ignored.
std::string StartLanguage(const std::string& flag, const engine::IPrefs* prefs,
                          const std::function<const char*(const char*)>& env);

// `--lang CODE`'s code as a shipped language's, or nothing with `error` saying which codes there are.
std::optional<std::string> LanguageFlag(const std::string& value, std::string& error);

// The Language pill on the selection screen: it names the language chosen for the game, by its own
// name; a tap moves on to the next (English, then the translations, then English again) and
// remembers it at once.
class LanguageChoice : public engine::Component {
public:
    static constexpr const char* kPrefKey = "language";

    engine::UIText* label = nullptr;  // on the pill: the chosen language's own name
    engine::UIText* hint = nullptr;   // under it: when the choice will be spoken

    void Awake() override;
    // The next language, remembered.
    void Next();
    // The chosen language's index in engine::ShippedLanguages().
    int Chosen() const { return chosen_; }

private:
    void Show();
    int chosen_ = 0;
    int speaking_ = 0;  // the language this run's texts are in
};

}  // namespace ludo
