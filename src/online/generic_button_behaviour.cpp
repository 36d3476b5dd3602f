#include "online/generic_button_behaviour.hpp"

#include "engine/devices.hpp"
#include "engine/log.hpp"
#include "engine/ui.hpp"
#include "online/firebase_manager.hpp"

namespace ludo {

void GenericButtonBehaviour::Awake() {
    thisButton = gameObject().GetComponent<engine::UIButton>();
    if (thisButton) thisButton->onClick.push_back([this] { OnClickThisButton(); });
}

void GenericButtonBehaviour::SetThisButtonsUrl(const std::string& url, const std::string& name) {
    playUrl = url;
    // The name names an analytics event: the database's text, bounded.
    gameName = engine::Shortened(name, 64);
    std::erase(gameName, ' ');
}

void GenericButtonBehaviour::OnClickThisButton() {
    if (FirebaseManager::instance) FirebaseManager::instance->SendCustomAnalyticsEvent("Zorvik_" + gameName);
    // The link came from the database: the opener takes only http and https.
    if (auto* links = scene().devices().links) links->Open(playUrl);
}

}  // namespace ludo
