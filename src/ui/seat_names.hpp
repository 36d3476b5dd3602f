#pragma once
// The names of the seats of a pass-and-play game, by colour: typed on the selection screen,
// remembered in the preferences ("seatName0" .. "seatName3", by PlayerColor) and shown by the dice
// and on the game-over rows. A name is the player's own text: it keeps letters, digits and single
// spaces, at most kMaxLength of them, whatever the preferences file holds.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "board_data/game_types.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"

namespace ludo {

class GameUI;

class SeatNames : public engine::Component {
public:
    GameUI* ui = nullptr;
    engine::SceneObject* openButton = nullptr;  // on the selection screen, shown while Local is chosen

    static constexpr std::size_t kMaxLength = 12;
    // The name as it can be kept: letters, digits and single spaces, trimmed, at most kMaxLength.
    static std::string Clean(const std::string& typed);

    // The name of the seat playing `colour`; "" for none.
    const std::string& NameOf(PlayerColor colour) const { return names_[static_cast<size_t>(colour)]; }
    // Cleans, keeps and remembers a name.
    void SetName(PlayerColor colour, const std::string& name);
    // Reads the remembered names.
    void Awake() override;
    void Update() override;

private:
    std::array<std::string, 4> names_;
};

// A one-line field a name is typed into: a tap (or Space on its focus) starts typing, letters,
// digits, Space and Backspace change it, Enter, Escape, Tab or a press elsewhere ends it.
class NameField : public engine::Component {
public:
    engine::UIText* shown = nullptr;   // the name, with a caret while typing
    engine::UIText* hint = nullptr;    // shown while the name is empty: "Red"
    std::vector<NameField*>* fields = nullptr;  // the panel's fields: one types at a time
    std::function<void(const std::string&)> onEnd;  // the name when typing ends

    void Set(const std::string& name);
    const std::string& Name() const { return name_; }
    bool Typing() const { return typing_; }
    // Typing, or it ended in this frame (on a key the screen's focus must not take too).
    bool TypingThisFrame() const { return typing_ || endedFrame_ == scene().FrameCount(); }
    void StartTyping();
    void EndTyping();
    void Update() override;

private:
    void Show();
    std::string name_;
    bool typing_ = false;
    bool started_ = false;  // typing began in this frame: its own press does not end it
    std::uint64_t endedFrame_ = ~std::uint64_t{0};
};

}  // namespace ludo
