#pragma once
// "Leave the game?": Escape in a game asks before going Home (the Home button itself goes at once).
// Leave goes Home as the Home button does; Stay, or Escape again, goes back to the game, which
// waits while the question shows.
#include "engine/scene.hpp"
#include "engine/ui.hpp"

namespace ludo {

class LeaveQuestion : public engine::Component {
public:
    engine::SceneObject* panel = nullptr;     // the question and its shade, over the game
    engine::UIButton* homeButton = nullptr;   // pressed by Leave
    engine::UIButton* stayButton = nullptr;   // pressed by Escape while the question shows

    void Ask();
    void OnClickLeave();
    void OnClickStay();
    bool Asking() const { return panel && panel->ActiveInHierarchy(); }
};

}  // namespace ludo
