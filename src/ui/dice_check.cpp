#include "ui/dice_check.hpp"

#include "engine/devices.hpp"
#include "engine/log.hpp"

namespace ludo {

namespace {
constexpr size_t kMostShown = 200;  // characters of a verdict on the screen
}

std::string RoomLogFileName(std::string_view room) {
    std::string code;
    for (char c : room)
        if (((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) && code.size() < 16) code += c;
    return "room_log_" + (code.empty() ? std::string("room") : code) + ".json";
}

void DiceCheck::Offer(Fetch fetch) {
    fetch_ = std::move(fetch);
    ++asked_;
    savedAs_.clear();
    if (button) button->SetActive(static_cast<bool>(fetch_));
    if (resultPlate) resultPlate->SetActive(false);
    if (result) result->text.clear();
}

void DiceCheck::Hide() { Offer(nullptr); }

void DiceCheck::OnClick() {
    if (!fetch_) return;
    if (button) button->SetActive(false);
    if (resultPlate) resultPlate->SetActive(true);
    if (result) result->text = "Checking the dice…";
    const int asked = ++asked_;
    fetch_([this, asked](std::optional<std::string> log, const std::string& why) {
        if (asked != asked_) return;  // the screen moved on
        Checked(log, why);
    });
}

void DiceCheck::Checked(const std::optional<std::string>& log, const std::string& why) {
    std::string verdict;
    if (!log) {
        verdict = "The room's log could not be fetched: " + why;
    } else {
        const fair::CheckResult r = check ? check(*log) : fair::CheckResult{};
        verdict = check ? r.Summary() : "The dice cannot be checked here";
        engine::Log("Check the dice: " + verdict);
        // Kept for `ludo verify`, under a name made from the room code alone.
        engine::IStorage* storage = scene().devices().storage;
        const std::string name = RoomLogFileName(r.room);
        if (storage && storage->Write(name, *log)) savedAs_ = name;
    }
    if (verdict.size() > kMostShown) verdict = verdict.substr(0, kMostShown - 3) + "...";
    if (result) result->text = verdict;
}

}  // namespace ludo
