/*
 * Carries the menu's four choices from one run to the next through the preferences. Start reads
 * them with Stored, which range-checks each number, and hands them to choose; Remember writes back
 * what the screen holds. Without preferences both do nothing.
 */
#include "ui/remembered_choices.hpp"

#include <string>

#include "engine/log.hpp"
#include "ui/game_ui.hpp"

namespace ludo {

namespace {
// The stored number under `key` when it lies in [lo, hi]; a number outside is logged and ignored.
std::optional<int> Read(const engine::IPrefs& prefs, const char* key, int lo, int hi) {
    if (!prefs.HasKey(key)) return std::nullopt;
    const int v = prefs.GetInt(key, lo);
    if (v >= lo && v <= hi) return v;
    engine::Log(std::string("Preference \"") + key + "\" holds " + std::to_string(v) + ", not a choice; keeping the default");
    return std::nullopt;
}
}  // namespace

std::optional<MenuChoices> RememberedChoices::Stored() const {
    const engine::IPrefs* prefs = scene().devices().prefs;
    if (!prefs) return std::nullopt;
    MenuChoices c;
    bool any = false;
    if (auto v = Read(*prefs, kGameTypeKey, 0, 1)) c.gameType = static_cast<GameType>(*v), any = true;
    if (auto v = Read(*prefs, kUserColorKey, 0, 3)) c.userColor = static_cast<PlayerColor>(*v), any = true;
    // The range must match the enum, since the cast checks nothing: a stored 7 is dropped here and
    // Two stays, while the other choices still load.
    if (auto v = Read(*prefs, kPlayerCountKey, 2, 4)) c.playerCount = static_cast<PlayerCount>(*v), any = true;
    if (auto v = Read(*prefs, kGameThemeKey, 0, 1)) c.gameTheme = static_cast<GameTheme>(*v), any = true;
    if (!any) return std::nullopt;
    return c;
}

void RememberedChoices::Start() {
    // Stored returns a full copy first, so a Remember set off by the toggles cannot change what is
    // being restored.
    if (auto c = Stored(); c && choose) choose(*c);
}

void RememberedChoices::Remember() {
    engine::IPrefs* prefs = scene().devices().prefs;
    if (!prefs || !ui) return;
    auto store = [prefs](const char* key, int value) {
        // Skips values already stored, as one toggle's change sends all four through here.
        if (!prefs->HasKey(key) || prefs->GetInt(key, -1) != value) prefs->SetInt(key, value);
    };
    store(kGameTypeKey, static_cast<int>(ui->SelectedGameType()));
    store(kUserColorKey, static_cast<int>(ui->SelectedUserColor()));
    store(kPlayerCountKey, static_cast<int>(ui->SelectedPlayerCount()));
    store(kGameThemeKey, static_cast<int>(ui->SelectedGameTheme()));
}

}  // namespace ludo
