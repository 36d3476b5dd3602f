#include "ui/dice_check.hpp"

#include "engine/devices.hpp"
#include "engine/log.hpp"
#include "engine/translate.hpp"

namespace ludo {

namespace {
constexpr size_t kMostShown = 200;  // bytes of a verdict on the screen

// The check's outcome as the player reads it; what is wrong stays in the checker's own words.
std::string ShownSummary(const fair::CheckResult& r) {
    using engine::Fill;
    using engine::Tr;
    if (r.ok)
        return Fill(engine::TrN("All %d roll checks out", "All %d rolls check out", static_cast<unsigned long>(r.rolls)),
                    {std::to_string(r.rolls)});
    // TRANSLATORS: %1$s is the number of the roll, %2$s what is wrong with it (in English).
    if (r.failedRoll >= 0) return Fill(Tr("Roll %1$s does not check out: %2$s"), {std::to_string(r.failedRoll), r.why});
    // TRANSLATORS: %s is what is wrong with the log (in English).
    return Fill(Tr("The log does not check out: %s"), {r.why});
}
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

void DiceCheck::Hide() {
    agrees = nullptr;
    Offer(nullptr);
}

void DiceCheck::OnClick() {
    if (!fetch_) return;
    if (button) button->SetActive(false);
    if (resultPlate) resultPlate->SetActive(true);
    if (result) result->text = engine::Tr("Checking the dice…");
    const int asked = ++asked_;
    fetch_([this, asked](std::optional<std::string> log, const std::string& why) {
        if (asked != asked_) return;  // the screen moved on
        Checked(log, why);
    });
}

void DiceCheck::Checked(const std::optional<std::string>& log, const std::string& why) {
    std::string verdict;  // on the screen; the log keeps its English sentence
    if (!log) {
        // TRANSLATORS: %s is why, as the network or the server said it (in English).
        verdict = engine::Fill(engine::Tr("The room's log could not be fetched: %s"), {why});
    } else {
        const fair::CheckResult r = check ? check(*log) : fair::CheckResult{};
        verdict = check ? ShownSummary(r) : engine::Tr("The dice cannot be checked here");
        std::string logged = check ? r.Summary() : std::string("The dice cannot be checked here");
        if (r.ok && agrees)
            if (const std::string differs = agrees(*log); !differs.empty()) {
                // TRANSLATORS: %s says where the log and the game shown differ (in English).
                verdict = engine::Fill(engine::Tr("The log does not check out: it is not the game you played (%s)"), {differs});
                logged = "The log does not check out: it is not the game you played (" + differs + ")";
            }
        engine::Log("Check the dice: " + logged);
        // Kept for `ludo verify`, under a name made from the room code alone.
        engine::IStorage* storage = scene().devices().storage;
        const std::string name = RoomLogFileName(r.room);
        if (storage && storage->Write(name, *log)) savedAs_ = name;
    }
    if (verdict.size() > kMostShown) {
        size_t cut = kMostShown - 3;
        while (cut > 0 && (static_cast<unsigned char>(verdict[cut]) & 0xC0) == 0x80) --cut;  // a character whole
        verdict = verdict.substr(0, cut) + "...";
    }
    if (result) result->text = verdict;
}

}  // namespace ludo
