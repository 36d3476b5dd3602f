/*
 * Puts text on the system clipboard through SDL; a failure is logged and reported as false.
 */
#include "platform/clipboard.hpp"

#include <SDL.h>

#include "engine/log.hpp"

namespace ludo::platform {

bool SdlClipboard::SetText(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    engine::Log(std::string("The clipboard could not be set: ") + SDL_GetError());
    return false;
}

}  // namespace ludo::platform
