/*
 * Keeps the player's yes or no in the preferences and passes it on to the analytics client. Start
 * applies the stored answer, or asks when there is a host but no answer; Answer replaces it. Both
 * finish with Show, so the panel follows sending_.
 */
#include "ui/privacy.hpp"

#include "engine/translate.hpp"
#include "online/clients/analytics_client.hpp"

namespace ludo {

bool AnalyticsConsent::Answered() const {
    const engine::IPrefs* prefs = scene().devices().prefs;
    return prefs && prefs->HasKey(kConsentKey);
}

void AnalyticsConsent::Start() {
    const engine::IPrefs* prefs = scene().devices().prefs;
    // No stored answer reads as 0, which is a no.
    sending_ = !host.empty() && prefs && prefs->GetInt(kConsentKey, 0) == 1;
    if (analytics) analytics->SetSendingAllowed(sending_);
    // TRANSLATORS: the question asked on the first start; %s is the analytics server's host name.
    if (questionText) questionText->text = engine::Fill(engine::Tr("Send anonymous usage counts to %s?"), {host});
    if (question) question->SetActive(!host.empty() && !Answered());
    Show();
}

void AnalyticsConsent::Answer(bool send) {
    sending_ = send && !host.empty();
    // Keeps the raw answer: a yes given with no host applies once one is set.
    if (engine::IPrefs* prefs = scene().devices().prefs) prefs->SetInt(kConsentKey, send ? 1 : 0);
    if (analytics) analytics->SetSendingAllowed(sending_);
    if (question) question->SetActive(false);
    Show();
}

void AnalyticsConsent::Show() {
    if (switchRow) switchRow->SetActive(!host.empty());
    if (stateText) stateText->text = sending_ ? engine::Tr("Usage counts: sent") : engine::Tr("Usage counts: not sent");
}

}  // namespace ludo
