#pragma once
// The window's place, size and fullscreen state, kept in the preferences between runs.
#include <SDL.h>

#include <optional>
#include <vector>

#include "engine/devices.hpp"

namespace ludo::platform {

struct WindowState {
    int x = 0, y = 0;           // the window's top-left corner on the desktop, points
    int width = 0, height = 0;  // points, as when last not fullscreen
    bool fullscreen = false;
    bool operator==(const WindowState&) const = default;
};

// What the preferences hold ("WindowX", "WindowY", "WindowWidth", "WindowHeight",
// "WindowFullscreen"); nothing when no window was kept or the size is not a size.
std::optional<WindowState> LoadWindowState(const engine::IPrefs& prefs);
// Writes only the keys whose value changed.
void SaveWindowState(engine::IPrefs& prefs, const WindowState& state);

// A kept window placed on the displays there are now (their usable areas, points): shrunk to fit
// the display that holds most of it (or the first, when none does), no smaller than the smallest
// window, and moved to lie wholly on it. Nothing when there is no display.
std::optional<WindowState> ClampToDisplays(const WindowState& kept, const std::vector<SDL_Rect>& displays,
                                           int minWidth, int minHeight);

// The usable area of every display now connected.
std::vector<SDL_Rect> DisplayAreas();

}  // namespace ludo::platform
