#pragma once
// The game's face on the desktop: a window (or, headless, an off-screen surface drawn by SDL's
// software renderer), its input, sound, links and screenshots.
#include <SDL.h>

#include <array>
#include <filesystem>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/devices.hpp"
#include "engine/draw.hpp"
#include "platform/links.hpp"
#include "platform/renderer.hpp"
#include "platform/window_state.hpp"

namespace engine {
class Scene;
}

namespace ludo::platform {

struct FrontendOptions {
    bool headless = false;  // draw off-screen; no window, no audio device
    int width = 540;        // window size in points, or the off-screen size in pixels
    int height = 960;
    std::filesystem::path assetsRoot;  // the folder art paths are relative to
    std::filesystem::path pixelCacheFolder;  // rasterised art kept between runs; empty: not kept
    std::string regularFont, boldFont;  // empty: found through fontconfig
    std::string title = "Ludo";
    int minWidth = 360;  // the smallest window, in points
    int minHeight = 640;
    std::filesystem::path icon;  // SVG art for the window's icon; empty: none
    std::string appId;           // the desktop's name for the app, as the window's class
    // Where the window was last (from the preferences); placed on the displays there are now.
    std::optional<WindowState> restore;
};

// The key a game controller's button stands for: the d-pad moves the focus ring as the arrows do,
// A chooses (and rolls) as Enter does, B goes back and Start pauses as Escape does (the leave
// question, where the game waits), and X, Y, the left and the right shoulder pick the first to
// fourth piece that may move, as 1 to 4 do. Empty for the buttons the game does not use.
std::string ControllerButtonKey(int button);

// Sets the window's smallest size and its icon (the art rasterised at `iconPixels`); a broken icon
// file is one log line and no icon.
void ConfigureWindow(SDL_Window* window, const FrontendOptions& options, int iconPixels = 64);

// Whether a window can be opened here: no when CI is set or there is no display to open it on.
bool DisplayAvailable();

// The lower-case key name the game uses ("space", "return", "escape", "1", "a", ...).
std::string KeyName(SDL_Keycode key);

class Frontend {
public:
    // A window, or the off-screen surface when asked or when no window opens (logged). Nothing (and
    // `error`) only when even SDL's software renderer fails.
    static std::unique_ptr<Frontend> Open(const FrontendOptions& options, std::string* error);
    ~Frontend();
    Frontend(const Frontend&) = delete;
    Frontend& operator=(const Frontend&) = delete;

    bool Headless() const { return window_ == nullptr; }
    SDL_Window* window() const { return window_; }  // null headless
    engine::IAudio& audio() { return *audio_; }
    SystemLinks& links() { return links_; }
    Renderer& renderer() { return *renderer_; }
    // The content's size in pixels (the letterboxed canvas), for the screen fit.
    void FillScreenSize(engine::Devices& devices) const;

    // Delivers pending window events: taps and keys are queued on the scene, a resize updates its screen
    // size. False once the window was closed.
    bool PumpEvents(engine::Scene& scene);
    // Whether an event since the last call can have changed the picture (input, a resize, an
    // expose, a main-thread job posted): the loop then draws a frame.
    bool TakeEventsArrived() { return std::exchange(eventsArrived_, false); }
    // Sleeps until the next event, or `seconds` at most (infinity: no limit). Headless, sleeps.
    void WaitForEvent(double seconds);
    // Makes `queue`'s posts wake WaitForEvent (from any thread).
    void WakeOnPost(engine::MainThreadQueue& queue);
    // Borderless fullscreen at the desktop's size, or back to the window as it was (F11, Alt+Enter).
    void ToggleFullscreen();
    bool Fullscreen() const;
    // The window's place and size as last not fullscreen, and whether it is fullscreen now;
    // nothing headless.
    std::optional<WindowState> CurrentWindowState() const;
    // Game controllers open now (they come and go while the game runs).
    int ControllerCount() const { return static_cast<int>(controllers_.size()); }
    // Draws the scene's current state; Present shows it.
    void Draw(const engine::Scene& scene);
    // A frame that nobody sees: its art is kept as a drawn frame's would be (Renderer::Track).
    void Track(const engine::Scene& scene);
    // Shows the frame drawn last, at the display's pace (vsync, or a sleep to about 60 frames a second
    // where there is none). Headless, returns at once.
    void Present();
    // The frame drawn last as a PNG file (folders are made as needed).
    bool SaveScreenshot(const std::filesystem::path& file, std::string& error);

private:
    Frontend() = default;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // headless target
    SDL_Renderer* sdl_ = nullptr;
    bool vsync_ = false;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<engine::IAudio> audio_;
    SystemLinks links_;
    std::vector<engine::DrawItem> items_;
    bool fingerDown_ = false;  // a touch presses and drags, as the mouse's left button does
    SDL_FingerID finger_ = 0;  // which one, while fingerDown_
    Uint64 lastPresent_ = 0;
    bool eventsArrived_ = false;
    WindowState windowed_;  // the window's place and size when not fullscreen
    std::vector<SDL_GameController*> controllers_;
    std::array<int, 2> stick_{0, 0};  // the left stick's x and y: -1, 0 or 1, as last turned into keys
    Uint32 wakeEvent_ = 0;  // the event type a post pushes; 0: none registered
};

// Saves what `renderer` drew as a PNG.
bool SaveRendererPng(SDL_Renderer* renderer, const std::filesystem::path& file, std::string& error);

}  // namespace ludo::platform
