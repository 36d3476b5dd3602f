#pragma once
// The system clipboard, through SDL.
#include <string>

#include "engine/devices.hpp"

namespace ludo::platform {

class SdlClipboard : public engine::IClipboard {
public:
    bool SetText(const std::string& text) override;
};

}  // namespace ludo::platform
