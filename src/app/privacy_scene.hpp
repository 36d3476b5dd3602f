#pragma once
// The privacy panel (what the game keeps on this computer, what it sends and where, and how to send
// nothing) and the first start's question about usage counts, on canvases of their own.
#include "app/services_scene.hpp"
#include "engine/scene.hpp"

namespace ludo {
class AnalyticsConsent;
class AudioFX;
class GameUI;
}  // namespace ludo

namespace ludo::app {

class SceneLook;

struct PrivacyObjects {
    engine::SceneObject* panel = nullptr;     // "PrivacyPanel"
    engine::SceneObject* question = nullptr;  // "ConsentQuestion"
    AnalyticsConsent* consent = nullptr;
};

// Adds them to a game scene whose services are built; `look` gets the plates and texts that follow
// the theme.
PrivacyObjects BuildPrivacy(engine::Scene& scene, GameUI& ui, SceneLook& look, AudioFX* audio,
                            const ServicesObjects& services);

}  // namespace ludo::app
