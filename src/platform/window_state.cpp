/*
 * Carries a window's geometry through integer preferences and fits it to the connected displays.
 * Loading rejects a missing or impossible size but merely limits the position, so a loaded window
 * may still lie off every display. ClampToDisplays, given areas such as DisplayAreas returns,
 * brings it onto one.
 */
#include "platform/window_state.hpp"

#include <algorithm>
#include <string>

namespace ludo::platform {

namespace {
constexpr const char* kX = "WindowX";
constexpr const char* kY = "WindowY";
constexpr const char* kWidth = "WindowWidth";
constexpr const char* kHeight = "WindowHeight";
constexpr const char* kFullscreen = "WindowFullscreen";
constexpr int kLargest = 16384;  // points; larger is no window size

long long Overlap(const SDL_Rect& a, const SDL_Rect& b) {
    const long long w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const long long h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    // Both sides are tested because two negative ones, from rectangles apart in both directions,
    // would multiply to a positive area.
    return w > 0 && h > 0 ? w * h : 0;
}
}  // namespace

std::optional<WindowState> LoadWindowState(const engine::IPrefs& prefs) {
    if (!prefs.HasKey(kWidth) || !prefs.HasKey(kHeight)) return std::nullopt;
    WindowState s;
    s.width = prefs.GetInt(kWidth, 0);
    s.height = prefs.GetInt(kHeight, 0);
    if (s.width < 1 || s.height < 1 || s.width > kLargest || s.height > kLargest) return std::nullopt;
    // A missing position becomes 0. The limit keeps x + width at 32768 or less, far from
    // overflowing an int.
    s.x = std::clamp(prefs.GetInt(kX, 0), -kLargest, kLargest);
    s.y = std::clamp(prefs.GetInt(kY, 0), -kLargest, kLargest);
    s.fullscreen = prefs.GetInt(kFullscreen, 0) != 0;
    return s;
}

void SaveWindowState(engine::IPrefs& prefs, const WindowState& state) {
    auto set = [&](const char* key, int value) {
        // The fallback is value + 1, so getting it back counts as a change and the key is written.
        if (!prefs.HasKey(key) || prefs.GetInt(key, value + 1) != value) prefs.SetInt(key, value);
    };
    set(kX, state.x);
    set(kY, state.y);
    set(kWidth, state.width);
    set(kHeight, state.height);
    set(kFullscreen, state.fullscreen ? 1 : 0);
}

std::optional<WindowState> ClampToDisplays(const WindowState& kept, const std::vector<SDL_Rect>& displays,
                                           int minWidth, int minHeight) {
    if (displays.empty()) return std::nullopt;
    const SDL_Rect window{kept.x, kept.y, kept.width, kept.height};
    const SDL_Rect* best = &displays.front();
    long long most = 0;
    for (const SDL_Rect& d : displays)
        if (const long long o = Overlap(window, d); o > most) {
            most = o;
            best = &d;
        }
    WindowState s = kept;
    // std::clamp needs its low limit no higher than its high one, so the minimum is cut to the
    // display: 800 on a 640 wide display gives 640.
    s.width = std::clamp(kept.width, std::min(minWidth, best->w), std::max(best->w, 1));
    s.height = std::clamp(kept.height, std::min(minHeight, best->h), std::max(best->h, 1));
    // Needs the width already fitted, or the upper limit could fall below best->x. On a display at
    // 0, 1920 wide, an 800 wide window at 1800 moves to 1120.
    s.x = std::clamp(kept.x, best->x, best->x + best->w - s.width);
    s.y = std::clamp(kept.y, best->y, best->y + best->h - s.height);
    return s;
}

std::vector<SDL_Rect> DisplayAreas() {
    std::vector<SDL_Rect> areas;
    const int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect r{};
        // Full bounds serve when the usable ones cannot be read; a display that fails both is left
        // out.
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 || SDL_GetDisplayBounds(i, &r) == 0)
            if (r.w > 0 && r.h > 0) areas.push_back(r);
    }
    return areas;
}

}  // namespace ludo::platform
