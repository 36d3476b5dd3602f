#include "online/firebase_manager.hpp"

#include "online/clients/analytics_client.hpp"

namespace ludo {

FirebaseManager* FirebaseManager::instance = nullptr;

void FirebaseManager::Awake() { instance = this; }

void FirebaseManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void FirebaseManager::SendCustomAnalyticsEvent(const std::string& eventName) {
    if (analytics) analytics->LogEvent(eventName);
}

}  // namespace ludo
