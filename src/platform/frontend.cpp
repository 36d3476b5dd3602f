/*
 * Opens a window, or an off-screen surface when none can be had, and connects SDL with the scene.
 * Frontend::Open creates the SDL renderer first, then the audio and the Renderer that draws
 * through it. WaitForEvent sleeps until there is work, PumpEvents turns SDL events into taps,
 * pointer moves, wheel turns and key names queued on the scene, and Draw followed by Present shows
 * the result. eventsArrived_ notes that a new frame may be needed, and windowed_ keeps the
 * geometry that leaving fullscreen restores.
 */
#include "platform/frontend.hpp"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/safe_file.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "platform/audio.hpp"

namespace ludo::platform {

bool DisplayAvailable() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        // A variable that is set but empty counts as unset.
        return v && *v;
    };
    if (set("CI")) return false;
    // SDL's dummy driver shows nothing, so choosing it means no display even where DISPLAY is set.
    if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver && std::string(driver) == "dummy") return false;
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

std::string KeyName(SDL_Keycode key) {
    switch (key) {
        case SDLK_SPACE: return "space";
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return "return";
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return "escape";  // Android's back button
        default: break;
    }
    // SDL numbers the keypad keys 1 to 9 in a row with 0 after 9, so keypad 3 gives '1' + 2 = '3'
    // and 0 needs its own line.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return std::string(1, static_cast<char>('1' + (key - SDLK_KP_1)));
    if (key == SDLK_KP_0) return "0";
    std::string name = SDL_GetKeyName(key);
    // SDL's "Left Shift" becomes "left_shift". The cast matters because tolower is undefined for
    // negative values, which bytes above 127 would be where char is signed.
    for (char& c : name) c = c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

void ConfigureWindow(SDL_Window* window, const FrontendOptions& options, int iconPixels) {
    SDL_SetWindowMinimumSize(window, options.minWidth, options.minHeight);
    if (options.icon.empty()) return;
    SDL_RWops* rw = SDL_RWFromFile(options.icon.string().c_str(), "rb");
    SDL_Surface* icon = rw ? IMG_LoadSizedSVG_RW(rw, iconPixels, iconPixels) : nullptr;
    // The SVG loader leaves the stream open, so it is closed here whether or not the art could be
    // read.
    if (rw) SDL_RWclose(rw);
    if (!icon) {
        engine::Log("No window icon: cannot read " + options.icon.string());
        return;
    }
    SDL_SetWindowIcon(window, icon);
    // SDL keeps its own copy of the icon, so the surface can go at once.
    SDL_FreeSurface(icon);
}

namespace {
// Whether `renderer` draws through OpenGL that a processor rasterises (Mesa's llvmpipe, softpipe
// or swrast), as on a machine without a GPU driver.
bool SoftwareGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
    const std::string name = info.name;
    // A prefix test, so that "opengl", "opengles" and "opengles2" all pass; other drivers have no
    // GL string to ask for.
    if (name.rfind("opengl", 0) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned);
    // Looked up at run time, so the program need not link to GL. The call needs a current GL
    // context, which the renderer just created provides.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned kGlRenderer = 0x1F01;
    const unsigned char* text = getString ? getString(kGlRenderer) : nullptr;
    if (!text) return false;
    const std::string gl = reinterpret_cast<const char*>(text);
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (gl.find(soft) != std::string::npos) return true;
    return false;
}
}  // namespace

// Tries for a window and drops to off-screen drawing at each step that fails by setting
// `headless`, which is why the off-screen branch stands after the window branch instead of being
// its else. An early return destroys `f`, and its destructor releases whatever was opened by then.
std::unique_ptr<Frontend> Frontend::Open(const FrontendOptions& options, std::string* error) {
    std::unique_ptr<Frontend> f(new Frontend);
    bool headless = options.headless;
    if (!headless && !DisplayAvailable()) {
        engine::Log("No display here; drawing off-screen");
        headless = true;
    }
    if (!headless) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            engine::Log(std::string("Cannot start video (") + SDL_GetError() + "); drawing off-screen");
            headless = true;
        }
    }
    if (!headless) {
        // SDL reads this hint when a texture is created, so it has to be set before the Renderer
        // makes any.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        // The window's class names the app, so that the desktop shows it with its menu entry's icon.
        if (!options.appId.empty()) {
            // The final 0 keeps a value the user has already put in the environment.
            setenv("SDL_VIDEO_X11_WMCLASS", options.appId.c_str(), 0);
            setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.appId.c_str(), 0);
        }
        // The default is the middle of the screen at the size asked for. It stays in force when
        // there is no remembered place or when ClampToDisplays returns nothing for it.
        WindowState place{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED),
                          options.width, options.height, false};
        if (options.restore)
            if (auto onDisplay = ClampToDisplays(*options.restore, DisplayAreas(), options.minWidth, options.minHeight))
                place = *onDisplay;
        f->window_ = SDL_CreateWindow(options.title.c_str(), place.x, place.y, place.width, place.height,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!f->window_) {
            engine::Log(std::string("Cannot open a window (") + SDL_GetError() + "); drawing off-screen");
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            headless = true;
        } else {
            ConfigureWindow(f->window_, options);
            f->windowed_ = place;
            // The real geometry is read back because SDL_WINDOWPOS_CENTERED is a marker and not a
            // coordinate, and the window manager may have placed or sized the window differently.
            SDL_GetWindowPosition(f->window_, &f->windowed_.x, &f->windowed_.y);
            SDL_GetWindowSize(f->window_, &f->windowed_.width, &f->windowed_.height);
            f->windowed_.fullscreen = false;
            // Must follow the lines that fill windowed_: leaving fullscreen later goes back to
            // what they stored.
            if (place.fullscreen) f->ToggleFullscreen();
            // Controllers already plugged in arrive as "added" events, like those plugged in later.
            if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
                engine::Log(std::string("No game controllers (") + SDL_GetError() + ")");
            f->sdl_ = SDL_CreateRenderer(f->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            // GL drawn by the processor (a machine without a GPU driver) costs more than SDL's own
            // software renderer for the same frames, so that one draws instead, unless asked for.
            const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
            if (f->sdl_ && !(asked && *asked) && SoftwareGl(f->sdl_)) {
                // SDL allows one renderer per window, so the first has to go before the second is
                // created.
                SDL_DestroyRenderer(f->sdl_);
                f->sdl_ = SDL_CreateRenderer(f->window_, -1, SDL_RENDERER_SOFTWARE);
                engine::Log("The only GL here draws in software; drawing with SDL's software renderer");
            }
            // The last try, with no flags, lets SDL take whichever driver works. It is reached
            // when the accelerated renderer failed and also when the software one did.
            if (!f->sdl_) f->sdl_ = SDL_CreateRenderer(f->window_, -1, 0);
            if (f->sdl_) {
                SDL_RendererInfo info{};
                SDL_GetRendererInfo(f->sdl_, &info);
                f->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
            }
        }
    }
    if (headless) {
        SDL_InitSubSystem(SDL_INIT_EVENTS);  // Ctrl-C still arrives as a quit event
        f->surface_ = SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (f->surface_) f->sdl_ = SDL_CreateSoftwareRenderer(f->surface_);
    }
    // Reached with a window whose renderers all failed, or off-screen when the surface or its
    // software renderer failed. Both end here because sdl_ is still null.
    if (!f->sdl_) {
        if (error) *error = std::string("cannot create a renderer: ") + SDL_GetError();
        return nullptr;
    }
    if (TTF_Init() != 0) engine::Log(std::string("Cannot start SDL_ttf: ") + TTF_GetError());
    f->audio_ = OpenAudio(!headless);
    f->renderer_ = std::make_unique<Renderer>(
        f->sdl_, RendererOptions{options.assetsRoot, options.regularFont, options.boldFont, options.pixelCacheFolder});
    f->lastPresent_ = SDL_GetTicks64();
    return f;
}

// Order matters: the Renderer goes before the SDL renderer it draws through, the SDL renderer goes
// before the surface or window it draws into, and all of them go before SDL_Quit.
Frontend::~Frontend() {
    for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
    renderer_.reset();
    audio_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    TTF_Quit();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    SDL_Quit();  // the game has one front end; this also frees SDL's per-thread state
}

void Frontend::FillScreenSize(engine::Devices& devices) const {
    const Letterbox& lb = renderer_->letterbox();
    devices.screenWidth = static_cast<int>(std::lround(lb.width));
    devices.screenHeight = static_cast<int>(std::lround(lb.height));
}

// Empties SDL's queue in one call. Pointer input is turned into the scene's reference coordinates
// first, and each branch that does so checks window_, since toReference asks the window for its
// size.
bool Frontend::PumpEvents(engine::Scene& scene) {
    bool open = true;
    SDL_Event e;
    auto toReference = [&](engine::Vec2 point) {
        int ww = 0, wh = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GetRendererOutputSize(sdl_, &pw, &ph);
        // Both sizes are needed because events come in window points while the canvas is laid out
        // in pixels: on a display of double density a 540 by 960 window has 1080 by 1920 pixels.
        // The callers drop a point for which this gives nothing.
        return WindowToReference(point, ww, wh, pw, ph);
    };
    auto tapAt = [&](engine::Vec2 point) {
        if (auto r = toReference(point)) scene.QueueTap(*r);
    };
    // The left button's press, moves while held and release, for the tools that drag.
    auto pointer = [&](engine::PointerEvent::Kind kind, int x, int y) {
        if (auto r = toReference({static_cast<float>(x), static_cast<float>(y)})) scene.QueuePointer({kind, *r});
    };
    while (SDL_PollEvent(&e)) {
        // Motion without a held button, and the window's focus and pointer crossings, leave the
        // picture as it was; everything else may change it.
        const bool still = (e.type == SDL_MOUSEMOTION && !(e.motion.state & SDL_BUTTON_LMASK)) ||
                           (e.type == SDL_WINDOWEVENT &&
                            (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_ENTER ||
                             e.window.event == SDL_WINDOWEVENT_LEAVE || e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                             e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_TAKE_FOCUS)) ||
                           e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT || e.type == SDL_TEXTEDITING;
        // Only set here, never cleared; TakeEventsArrived does that. The wake event from
        // WakeOnPost matches no case below but still sets the flag, which is how a posted job gets
        // its frame.
        if (!still) eventsArrived_ = true;
        switch (e.type) {
            // The loop goes on after a quit, so events queued behind it are still delivered before
            // false is returned.
            case SDL_QUIT: open = false; break;
            case SDL_MOUSEBUTTONDOWN:
                // Touches arrive as finger events too; their mouse copies are skipped.
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && window_) {
                    // One press queues both a tap and a pointer Down; the tap comes first and does
                    // not wait for the release.
                    tapAt({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                    pointer(engine::PointerEvent::Kind::Down, e.button.x, e.button.y);
                }
                break;
            case SDL_MOUSEMOTION:
                if ((e.motion.state & SDL_BUTTON_LMASK) && e.motion.which != SDL_TOUCH_MOUSEID && window_)
                    pointer(engine::PointerEvent::Kind::Move, e.motion.x, e.motion.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && window_)
                    pointer(engine::PointerEvent::Kind::Up, e.button.x, e.button.y);
                break;
            case SDL_MOUSEWHEEL:
                if (e.wheel.which != SDL_TOUCH_MOUSEID && window_) {
                    // Natural scrolling on some systems turns the wheel the other way.
                    const float notches = e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f);
                    const auto at = toReference({static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY)});
                    // A purely sideways turn has no vertical notches and queues nothing.
                    if (at && notches != 0) scene.QueueWheel({*at, notches});
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                if (!window_) break;
                int ww = 0, wh = 0;
                SDL_GetWindowSize(window_, &ww, &wh);
                // SDL gives finger positions as fractions of the window, so 0.5 across a window
                // 540 wide is 270. Scaling them to window points lets them share toReference with
                // the mouse.
                const float x = e.tfinger.x * static_cast<float>(ww), y = e.tfinger.y * static_cast<float>(wh);
                const int px = static_cast<int>(std::lround(x)), py = static_cast<int>(std::lround(y));
                if (e.type == SDL_FINGERDOWN) {
                    tapAt({x, y});
                    // The first finger down presses and drags (a list scrolls under it); others only tap.
                    if (!fingerDown_) {
                        fingerDown_ = true;
                        finger_ = e.tfinger.fingerId;
                        pointer(engine::PointerEvent::Kind::Down, px, py);
                    }
                } else if (fingerDown_ && e.tfinger.fingerId == finger_) {
                    // Only the finger that began the drag gets here. If it lifts while another is
                    // still down, the other does not take over; the next finger to touch does.
                    const bool up = e.type == SDL_FINGERUP;
                    pointer(up ? engine::PointerEvent::Kind::Up : engine::PointerEvent::Kind::Move, px, py);
                    if (up) fingerDown_ = false;
                }
                break;
            }
            case SDL_KEYDOWN: {
                // The repeats of a held key are dropped, so holding it counts as one press.
                if (e.key.repeat) break;
                const SDL_Keycode key = e.key.keysym.sym;
                const bool altEnter = (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT);
                // Handled before the key is queued, so the Enter of Alt+Enter does not also act in
                // the scene.
                if (key == SDLK_F11 || altEnter) {
                    ToggleFullscreen();
                    break;
                }
                scene.QueueKey(KeyName(key));
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                // In an "added" event `which` is a device index, as SDL_GameControllerOpen
                // expects. In a "removed" event it is an instance id, hence the comparison through
                // the joystick below.
                if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                    controllers_.push_back(c);
                    const char* name = SDL_GameControllerName(c);
                    engine::Log("Game controller connected: " + engine::Printable(name ? name : "unnamed"));
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                for (auto it = controllers_.begin(); it != controllers_.end(); ++it)
                    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
                        SDL_GameControllerClose(*it);
                        controllers_.erase(it);
                        engine::Log("Game controller disconnected");
                        // erase has invalidated the iterator, so the loop must end here.
                        break;
                    }
                break;
            case SDL_CONTROLLERBUTTONDOWN: {
                const std::string key = ControllerButtonKey(e.cbutton.button);
                if (!key.empty()) scene.QueueKey(key);
                break;
            }
            case SDL_CONTROLLERAXISMOTION: {
                // The left stick pushed past half way is one press of an arrow; it must come back
                // near the middle before it presses again.
                const bool x = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX;
                if (!x && e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) break;
                int& held = stick_[x ? 0 : 1];
                const int v = e.caxis.value;
                // Between 8000 and 16000 the old state holds, so a stick trembling near the
                // threshold does not repeat. From rest, 17000 gives 1 and queues "right"; 12000
                // keeps 1 and queues nothing; 5000 gives 0; 17000 then presses again. A swing
                // straight from 17000 to -17000 queues "left" without a stop in the middle. On the
                // y axis positive values point down.
                const int now = v > 16000 ? 1 : v < -16000 ? -1 : (v > -8000 && v < 8000) ? 0 : held;
                if (now != held && now != 0) scene.QueueKey(x ? (now > 0 ? "right" : "left") : (now > 0 ? "down" : "up"));
                held = now;
                break;
            }
            case SDL_WINDOWEVENT:
                if (!Fullscreen() && (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
                    // Skipped in fullscreen, where the values would be the whole display's and
                    // would overwrite the size to return to.
                    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
                    SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
                }
                // A window moved to a screen of another density keeps its size in points and
                // changes its size in pixels, which the canvas is drawn at.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
                    // The renderer sees the new output size on its next frame.
                    int pw = 0, ph = 0;
                    SDL_GetRendererOutputSize(sdl_, &pw, &ph);
                    const Letterbox lb = FitLetterbox(pw, ph);
                    scene.devices().screenWidth = static_cast<int>(std::lround(lb.width));
                    scene.devices().screenHeight = static_cast<int>(std::lround(lb.height));
                }
                break;
            default: break;
        }
    }
    return open;
}

// Arrows, digits and "escape" are spelled as KeyName spells them, so the scene needs no separate
// handling for a controller. PumpEvents drops the empty string.
std::string ControllerButtonKey(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return "up";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "down";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "left";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "right";
        // A chooses the focused control as Space does, and starts or rolls as Enter does.
        case SDL_CONTROLLER_BUTTON_A: return "select";
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_START: return "escape";
        case SDL_CONTROLLER_BUTTON_X: return "1";
        case SDL_CONTROLLER_BUTTON_Y: return "2";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "3";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "4";
        default: return "";
    }
}

// Changes the mode through SDL and, on the way back, puts the window where windowed_ says. Those
// values are still the ones from before fullscreen, as PumpEvents does not touch them while it
// lasts. Does nothing headless.
void Frontend::ToggleFullscreen() {
    if (!window_) return;
    const bool to = !Fullscreen();
    if (SDL_SetWindowFullscreen(window_, to ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        engine::Log(std::string("Cannot change to ") + (to ? "fullscreen" : "a window") + ": " + SDL_GetError());
    } else if (!to) {
        // Not every desktop gives the window back its size and place by itself.
        SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    // Asks for a new frame directly instead of relying on a resize event to follow.
    eventsArrived_ = true;
}

bool Frontend::Fullscreen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP is made of two bits, one of them shared with
    // SDL_WINDOW_FULLSCREEN, so the whole mask is compared; testing for non-zero would also accept
    // the other mode.
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

std::optional<WindowState> Frontend::CurrentWindowState() const {
    if (!window_) return std::nullopt;
    // Starts from the stored geometry and not the live one, so a game closed in fullscreen still
    // remembers its window.
    WindowState s = windowed_;
    s.fullscreen = Fullscreen();
    return s;
}

void Frontend::WaitForEvent(double seconds) {
    // Rounded up, so that the wake-up is never before the deadline it waits for.
    const double ms = std::ceil(seconds * 1000);
    if (!window_) {
        // Without a window this is a plain sleep that events do not cut short. The limit of 100
        // ms, which an infinite wait is cut to as well, lets the caller look at its events again
        // soon.
        SDL_Delay(static_cast<Uint32>(std::clamp(ms, 1.0, 100.0)));
        return;
    }
    // Infinity ends up here. It must not reach the cast below, since converting a value that does
    // not fit an int is undefined.
    if (ms >= static_cast<double>(INT32_MAX)) {
        SDL_WaitEvent(nullptr);
    } else {
        // Passing nullptr leaves the event in the queue for PumpEvents. A wait of 0.0123 s is
        // rounded up to 13 ms, and zero or negative waits become 1 ms, because SDL takes -1 to
        // mean no limit.
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::max(ms, 1.0)));
    }
}

void Frontend::WakeOnPost(engine::MainThreadQueue& queue) {
    if (wakeEvent_ == 0) {
        const Uint32 type = SDL_RegisterEvents(1);
        // SDL has no event numbers left. The queue then gets no wake call, and WaitForEvent ends
        // only at other events or its deadline.
        if (type == static_cast<Uint32>(-1)) return;
        wakeEvent_ = type;
    }
    // The lambda captures the event type by value and not `this`, so it touches no Frontend state
    // when another thread posts. SDL_PushEvent may be called from any thread.
    queue.SetWake([type = wakeEvent_] {
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
    });
}

// Draw and Track both pass items_ to BuildDrawList; as a member, it can keep its storage from one
// frame to the next. Nothing is visible until Present.
void Frontend::Draw(const engine::Scene& scene) {
    renderer_->SetBackground(scene.backgroundColor);
    engine::BuildDrawList(scene, items_);
    renderer_->Draw(items_);
}

void Frontend::Track(const engine::Scene& scene) {
    engine::BuildDrawList(scene, items_);
    renderer_->Track(items_);
}

void Frontend::Present() {
    if (!window_) return;
    SDL_RenderPresent(sdl_);
    // Without vsync (or while the window is hidden and presents return at once) sleep the rest of a
    // 60 Hz frame rather than spin.
    const Uint64 now = SDL_GetTicks64();
    // Counts everything since the last Present ended, drawing and any vsync wait included: after 4
    // ms it sleeps 12, and after 15 ms or more not at all.
    const Uint64 spent = now - lastPresent_;
    if (spent < 15) SDL_Delay(static_cast<Uint32>(16 - spent));
    // Read again after the sleep, so that the sleep is not counted as part of the next frame.
    lastPresent_ = SDL_GetTicks64();
}

namespace {
// An SDL stream that appends what is written to `out`; closing it frees it.
SDL_RWops* StringSink(std::string& out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    // SDL's callbacks are plain function pointers and the lambdas can capture nothing, so the
    // string travels in data1. It is borrowed: `out` must outlive the stream.
    rw->hidden.unknown.data1 = &out;
    rw->size = [](SDL_RWops* ctx) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(ctx->hidden.unknown.data1)->size());
    };
    // Only "where am I" is answered: the writer never goes back.
    rw->seek = [](SDL_RWops* ctx, Sint64 offset, int whence) -> Sint64 {
        const auto size = static_cast<Sint64>(static_cast<std::string*>(ctx->hidden.unknown.data1)->size());
        // Asking for the position is a seek by 0 from the current place. As data is only ever
        // appended, the position equals the size: after 8 bytes the answer is 8. Any other move
        // gets -1, SDL's sign of failure.
        return (whence == RW_SEEK_CUR || whence == RW_SEEK_END) && offset == 0 ? size : -1;
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* ctx, const void* bytes, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(ctx->hidden.unknown.data1)->append(static_cast<const char*>(bytes), size * count);
        // SDL expects the number of items and not of bytes: 10 items of 4 bytes append 40 bytes
        // and return 10.
        return count;
    };
    rw->close = [](SDL_RWops* ctx) -> int {
        SDL_FreeRW(ctx);
        return 0;
    };
    return rw;
}
}  // namespace

bool SaveRendererPng(SDL_Renderer* renderer, const std::filesystem::path& file, std::string& error) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot) {
        error = SDL_GetError();
        return false;
    }
    // The null rectangle reads the whole drawing area. The pitch is passed because a surface's
    // rows may be longer than their pixels.
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0;
    if (!ok) error = std::string("cannot read the frame: ") + SDL_GetError();
    if (ok) {
        // Encoded in memory, then written through the safe writer like every file of the game.
        std::string png;
        SDL_RWops* sink = StringSink(png);
        // The 1 makes the encoder close the sink, which frees it. A null sink stops the expression
        // before the encoder is called.
        ok = sink && IMG_SavePNG_RW(shot, sink, 1) == 0;
        if (!ok) error = std::string("cannot encode the frame: ") + IMG_GetError();
        if (ok) ok = engine::WriteFileAtomically(file, png, &error);
    }
    // The steps above record failure in `ok` and do not return, so the surface is freed here on
    // each path.
    SDL_FreeSurface(shot);
    return ok;
}

// Works headless too, as sdl_ then draws into the off-screen surface.
bool Frontend::SaveScreenshot(const std::filesystem::path& file, std::string& error) {
    return SaveRendererPng(sdl_, file, error);
}

}  // namespace ludo::platform
