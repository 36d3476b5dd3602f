/*
 * Keeps one short name per seat colour and provides the field it is typed into. Names pass through
 * Clean when loaded, set or finished, so the same limits hold on each path. A field goes from
 * StartTyping through Update, which polls the keys each frame, to EndTyping, which hands the
 * result to onEnd; the field itself stores nothing in the preferences.
 */
#include "ui/seat_names.hpp"

#include <cctype>

#include "ui/game_ui.hpp"

namespace ludo {

namespace {
std::string Key(PlayerColor colour) { return "seatName" + std::to_string(static_cast<int>(colour)); }
}  // namespace

// Other characters are dropped, not replaced: "  Al__ice  7 " becomes "Alice 7". The length limit
// applies before the last space is trimmed.
std::string SeatNames::Clean(const std::string& typed) {
    std::string out;
    // A bounded look: a name read from a damaged file may be any length.
    for (size_t i = 0; i < typed.size() && i < 256 && out.size() < kMaxLength; ++i) {
        // isalnum is undefined for negative values, which a plain char can hold for bytes above
        // 127.
        const unsigned char c = static_cast<unsigned char>(typed[i]);
        if (std::isalnum(c)) {
            out += static_cast<char>(c);
        } else if (c == ' ' && !out.empty() && out.back() != ' ') {
            out += ' ';
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

void SeatNames::SetName(PlayerColor colour, const std::string& name) {
    std::string& kept = names_[static_cast<size_t>(colour)];
    const std::string clean = Clean(name);
    if (clean == kept) return;
    kept = clean;
    if (auto* prefs = scene().devices().prefs) prefs->SetText(Key(colour), clean);
}

void SeatNames::Awake() {
    const engine::IPrefs* prefs = scene().devices().prefs;
    if (!prefs) return;
    for (int c = 0; c < 4; ++c) names_[static_cast<size_t>(c)] = Clean(prefs->GetText(Key(static_cast<PlayerColor>(c)), ""));
}

void SeatNames::Update() {
    const bool local = ui && ui->SelectedGameType() == GameType::Local;
    if (openButton && openButton->ActiveSelf() != local) openButton->SetActive(local);
}

// ---- The field ---------------------------------------------------------------------------------

void NameField::Set(const std::string& name) {
    name_ = SeatNames::Clean(name);
    Show();
}

void NameField::StartTyping() {
    // Any other field ends first, so its onEnd has run before this one takes the keys.
    if (fields)
        for (NameField* other : *fields)
            if (other != this && other->Typing()) other->EndTyping();
    typing_ = true;
    started_ = true;
    Show();
}

void NameField::EndTyping() {
    if (!typing_) return;
    // Cleared before onEnd runs, so a second call from inside it returns at once.
    typing_ = false;
    endedFrame_ = scene().FrameCount();
    name_ = SeatNames::Clean(name_);
    Show();
    if (onEnd) onEnd(name_);
}

void NameField::Update() {
    if (!typing_) return;
    const engine::Scene& s = scene();
    if (!gameObject().ActiveInHierarchy()) return EndTyping();
    // True for one Update only: the tap or Space that started typing must neither end it nor be
    // typed.
    const bool fresh = started_;
    started_ = false;
    // Escape ends typing like the others; it does not bring the old name back.
    for (const char* key : {"return", "escape", "tab", "shift+tab"})
        if (s.KeyPressed(key)) return EndTyping();
    if (!fresh)
        for (const engine::PointerEvent& e : s.PointerEvents())
            if (e.kind == engine::PointerEvent::Kind::Down) return EndTyping();
    bool changed = false;
    if (s.KeyPressed("backspace") && !name_.empty()) {
        name_.pop_back();
        changed = true;
    }
    if (!fresh && s.KeyPressed("space") && !name_.empty() && name_.back() != ' ' && name_.size() < SeatNames::kMaxLength) {
        name_ += ' ';
        changed = true;
    }
    // Keys are polled, so letters pressed within one frame are added in alphabetical order.
    for (char c = 'a'; c <= 'z'; ++c) {
        if (name_.size() >= SeatNames::kMaxLength || !s.KeyPressed(std::string(1, c))) continue;
        // A word starts with a capital.
        name_ += (name_.empty() || name_.back() == ' ') ? static_cast<char>(std::toupper(c)) : c;
        changed = true;
    }
    for (char c = '0'; c <= '9'; ++c) {
        if (name_.size() >= SeatNames::kMaxLength || !s.KeyPressed(std::string(1, c))) continue;
        name_ += c;
        changed = true;
    }
    if (changed) Show();
}

void NameField::Show() {
    // The caret is only in the shown text, so it never counts towards the length.
    if (shown) shown->text = typing_ ? name_ + "|" : name_;
    if (hint) hint->gameObject().SetActive(name_.empty() && !typing_);
}

}  // namespace ludo
