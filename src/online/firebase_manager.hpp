#pragma once
// The services component: the one way the game sends analytics events.
#include <string>

#include "engine/scene.hpp"

namespace ludo {

class IAnalyticsClient;

class FirebaseManager : public engine::Component {
public:
    // The single instance: the last component created wins.
    static FirebaseManager* instance;
    IAnalyticsClient* analytics = nullptr;

    void Awake() override;
    void OnDestroy() override;  // a destroyed instance is forgotten, never left dangling
    void SendCustomAnalyticsEvent(const std::string& eventName);
};

}  // namespace ludo
