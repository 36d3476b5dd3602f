#pragma once
// The store button of one promoted game in the other-games list.
#include <string>

#include "engine/scene.hpp"

namespace engine {
class UIButton;
}

namespace ludo {

class GenericButtonBehaviour : public engine::Component {
public:
    std::string gameName;                  // the game's name without spaces
    std::string playUrl;                   // its store page
    engine::UIButton* thisButton = nullptr;  // the button on the same object

    // Finds the button on this object and has its clicks call OnClickThisButton.
    void Awake() override;
    // Keeps the store page, and the name with every space removed.
    void SetThisButtonsUrl(const std::string& url, const std::string& name);

private:
    // Sends "Zorvik_" and the name, then opens the store page (http and https links only).
    void OnClickThisButton();
};

}  // namespace ludo
