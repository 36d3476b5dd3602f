#pragma once
// The house rules on the selection screen: the Rules button names the rules of the next game
// ("Rules: Classic"), its panel offers the presets and every option with a line on what it does.
// The choice is remembered in the preferences ("houseRules", a number; 0 is Classic) and handed to
// the rules engine for the next game; the game's top bar names the rules of a game that is not
// Classic (a resumed game's own rules, whatever the choice).
#include <array>
#include <string>

#include "engine/scene.hpp"
#include "engine/ui.hpp"
#include "rules/house_rules.hpp"

namespace ludo {

class GameLogic;

// The rules named in words, as the top bar and the online screens say them: "Quick rules",
// "Family rules", "House rules", or "Classic rules".
std::string RulesBadge(const rules::Options& o);

class RulesChoice : public engine::Component {
public:
    static constexpr const char* kPrefKey = "houseRules";

    GameLogic* logic = nullptr;
    engine::UIText* buttonLabel = nullptr;                      // under the Rules button
    std::array<engine::UIToggle*, 3> presets{};                 // by rules::Preset
    std::array<engine::UIText*, rules::kRuleLines> values{};    // each option's value, on its pill
    std::array<engine::UIImage*, rules::kRuleLines> pills{};    // lit when the option is not classic
    engine::SceneObject* gameBadge = nullptr;                   // on the game's top bar
    engine::UIText* gameBadgeText = nullptr;
    engine::SceneObject* gameplayScreen = nullptr;

    // Reads the remembered rules (Classic when none are stored or the number is no rules).
    void Awake() override;
    // Keeps the top bar's badge to the rules of the game on the board.
    void Update() override;

    // A preset toggle turned on, or an option's pill tapped: the rules of the next game, remembered.
    void ChoosePreset(rules::Preset p);
    void StepOption(int line);
    const rules::Options& Rules() const { return rules_; }

private:
    void Set(const rules::Options& o, bool remember);
    rules::Options rules_;
    bool badgeShown_ = false;
    std::string badgeText_;
};

}  // namespace ludo
