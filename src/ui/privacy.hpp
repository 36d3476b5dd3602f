#pragma once
// What the game keeps and sends, said in the game itself: the privacy panel (opened by the Privacy
// button) and the question about usage counts. With an analytics URL set, the first start asks
// "Send anonymous usage counts to HOST?"; the answer is remembered as the preference
// "analyticsConsent" (1 yes, 0 no) and can be changed in the privacy panel. Until the player says
// yes, events stay in the local queue and nothing is sent.
#include <string>

#include "engine/scene.hpp"
#include "engine/ui.hpp"

namespace ludo {

class IAnalyticsClient;

class AnalyticsConsent : public engine::Component {
public:
    static constexpr const char* kConsentKey = "analyticsConsent";

    IAnalyticsClient* analytics = nullptr;
    std::string host;                       // of the analytics URL; empty when none is set
    engine::SceneObject* question = nullptr;  // the panel that asks
    engine::UIText* questionText = nullptr;
    engine::UIText* stateText = nullptr;    // in the privacy panel: whether counts are sent
    engine::SceneObject* switchRow = nullptr;  // in the privacy panel, shown while there is a URL

    // Asks when there is a URL and no answer yet; otherwise applies the answer kept.
    void Start() override;
    // The player's answer, from the question or the privacy panel's switch.
    void Answer(bool send);
    // Bound to the privacy panel's switch.
    void Flip() { Answer(!sending_); }
    bool Sending() const { return sending_; }
    // Whether the player has answered (on this start or before).
    bool Answered() const;

private:
    void Show();
    bool sending_ = false;
};

}  // namespace ludo
