#pragma once
// The game-over screen's Check the dice, after an online game: fetches the room's log (with the
// seed the server reveals at the end), checks every commitment and every roll through the rules
// core, says "All N rolls check out" or names the first roll that does not and why, and keeps the
// log in the private storage folder for `ludo verify`.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/scene.hpp"
#include "engine/ui.hpp"
#include "fair/check.hpp"

namespace ludo {

class DiceCheck : public engine::Component {
public:
    // Hands the log's text, or nullopt and why not, to `done` on the main thread.
    using Done = std::function<void(std::optional<std::string> log, const std::string& why)>;
    using Fetch = std::function<void(Done done)>;

    engine::SceneObject* button = nullptr;       // shown at the end of an online game only
    engine::SceneObject* resultPlate = nullptr;  // takes the button's place once it is tapped
    engine::UIText* result = nullptr;            // what the check found
    // Set by the scene: checks a log's text on the game's board (app::CheckRoomLogText).
    std::function<fair::CheckResult(std::string_view log)> check;
    // Set with the offer of an online game: whether a log that checks out is the game this player
    // was shown ("" when it is, else what differs: another seed, a roll changed).
    std::function<std::string(std::string_view log)> agrees;

    // At game over: `fetch` is the online game's way to the room's log; empty for a game on this
    // machine, whose dice are its own (the button stays hidden).
    void Offer(Fetch fetch);
    void Hide();
    void OnClick();
    // The file the last checked log was kept in ("" when none).
    const std::string& SavedAs() const { return savedAs_; }

private:
    void Checked(const std::optional<std::string>& log, const std::string& why);
    Fetch fetch_;
    int asked_ = 0;  // answers to an earlier Offer are ignored
    std::string savedAs_;
};

// "room_log_CODE.json" with the room code cut to letters and digits (at most 16): the server's
// text never chooses more of a file name than that.
std::string RoomLogFileName(std::string_view room);

}  // namespace ludo
