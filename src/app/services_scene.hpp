#pragma once
// The online services' part of the game scene: the services object with the run's clients, the
// promo canvas with the update prompt and the other-games panel, and the other-games button.
//
// "Services" (FirebaseManager, AdManager, OnlineClientsHost)
// "PromoUICanvas" (Canvas, order 2, then 20 once the scene has loaded)
//   "UpdatePanel" (a shade over the screen)
//     0 "UpdateDialog" -> 0 "UpdateHeader", 1 "UpdateMessage" (text),
//                         2 "UpdateButtons" -> 0 "UpdateButton" (UpdateApp), 1 "DismissButton" (CloseUpdatePanel)
//   "GamePromoPanel" (a shade) -> "PromoDialog" -> "PromoTitle", "PromoCloseButton", "GameContent" (the list)
// The list item template: "GameItem" -> 0 "GameIcon" (image), 1 "GameName" (text),
//                                       2 "GameStoreButton" (button, GenericButtonBehaviour)
// "ZorvikGamesButton" on the selection screen, left of the theme tiles.
#include "engine/scene.hpp"

namespace ludo {
class AdManager;
class AudioFX;
class FirebaseManager;
class GameUI;
struct OnlineClients;
}  // namespace ludo

namespace ludo::app {

struct ServicesObjects {
    FirebaseManager* firebase = nullptr;
    AdManager* ads = nullptr;
    OnlineClients* clients = nullptr;  // nothing when the run set no services settings (tests)
    engine::SceneObject* promoCanvas = nullptr;
};

// Adds them to a game scene whose selection screen ("MainSelectionScreen") is built already. The
// clients come from the run's services settings; without them every service stays off.
ServicesObjects BuildServices(engine::Scene& scene, GameUI& ui, AudioFX* audio);

// The list item template of the other-games panel.
engine::ObjectTemplate MakeGameItemTemplate(AudioFX* audio, const GameUI* ui);

}  // namespace ludo::app
