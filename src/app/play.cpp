// The "play" command: the game in a window (or headless), from a script or interactively.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/commands.hpp"
#include "app/flags.hpp"
#include "app/script.hpp"
#include "engine/devices.hpp"
#include "engine/frame_pace.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/translate.hpp"
#include "engine/version.hpp"
#include "online/clients/services_settings.hpp"
#include "online/clients/worker.hpp"
#include "platform/clipboard.hpp"
#include "platform/frontend.hpp"
#include "ui/language_choice.hpp"

namespace ludo::app {

namespace {

using Clock = std::chrono::steady_clock;
// Taken while the program loads, before main: the start of the start-up time.
const Clock::time_point kProgramStart = Clock::now();

double MillisecondsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double ThreadCpuMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

const std::string kUsage =
    std::string("[--headless] [--script FILE] [--shots DIR] [--gallery] [--seed N] [--timing] [--size WxH] [--lang CODE] ") +
    kServicesFlagsUsage;

struct PlayOptions {
    bool headless = false;
    bool gallery = false;
    bool timing = false;
    std::string script;
    std::filesystem::path shots = "shots";
    std::optional<std::uint64_t> seed;
    ServicesFlags services;
    int width = 540, height = 960;  // the window in points, or the off-screen frame in pixels
    std::string language;           // a shipped language's code, or empty for the remembered or the system's
};

// "WxH" with whole numbers from 1 to 8192.
bool ParseSize(const std::string& v, int& width, int& height) {
    const size_t x = v.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= v.size()) return false;
    auto number = [](const std::string& s, int& out) {
        if (s.empty() || s.size() > 4 || s.find_first_not_of("0123456789") != std::string::npos) return false;
        out = std::stoi(s);
        return out >= 1 && out <= 8192;
    };
    return number(v.substr(0, x), width) && number(v.substr(x + 1), height);
}

bool ParseOptions(const std::vector<std::string>& args, PlayOptions& o, std::string& error) {
    // The services' own flags (--backend-folder and the URLs) first; the rest are the game's.
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size();) {
        if (TakeServicesFlag(args, i, o.services, error)) {
            if (!error.empty()) return false;
        } else {
            rest.push_back(args[i++]);
        }
    }
    Flags flags;
    flags.Switch("--headless", o.headless);
    flags.Switch("--gallery", o.gallery);
    flags.Switch("--timing", o.timing);
    flags.Text("--script", o.script);
    flags.Path("--shots", o.shots);
    flags.Unsigned("--seed", o.seed);
    std::string size, language;
    flags.Text("--size", size);
    flags.Text("--lang", language);
    if (!flags.Parse(rest)) {
        error = flags.Error();
        return false;
    }
    if (flags.Seen("--size") && !ParseSize(size, o.width, o.height)) {
        error = "--size " + QuotedValue(size) + ": needs WIDTHxHEIGHT in whole numbers from 1 to 8192";
        return false;
    }
    if (flags.Seen("--lang")) {
        const auto code = LanguageFlag(language, error);
        if (!code) return false;
        o.language = *code;
    }
    return true;
}

// Script frames drawn through the front end; a window shows each one at the display's pace.
// Headless, nobody sees a frame until a screenshot asks for it, so only screenshots draw: the
// other frames are tracked (their art made and kept as if drawn), so that a screenshot shows what
// it would after every frame drawn. Work on the clients' threads (a file read, a fetch) then has
// no drawing's time to finish in, so the frame waits for it a little.
class FrontendHost : public ScriptHost {
public:
    // `frameEnded` runs at the end of every frame, drawn or tracked.
    FrontendHost(platform::Frontend& f, std::function<void()> draw, std::function<void()> frameEnded)
        : f_(f), draw_(std::move(draw)), frameEnded_(std::move(frameEnded)) {}
    bool ShowFrame(engine::Scene& scene) override {
        const bool open = f_.PumpEvents(scene);
        if (f_.Headless()) {
            const auto until = Clock::now() + std::chrono::milliseconds(10);
            while (clients::Worker::Unfinished() > 0 && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            f_.Track(scene);
            frameEnded_();
            return open;
        }
        draw_();
        f_.Present();
        frameEnded_();
        return open;
    }
    bool SaveScreenshot(engine::Scene&, const std::filesystem::path& file, std::string& error) override {
        draw_();
        return f_.SaveScreenshot(file, error);
    }

private:
    platform::Frontend& f_;
    std::function<void()> draw_;
    std::function<void()> frameEnded_;
};

// What a run opens before its scene: the front end and every device the scene uses, kept alive for
// the whole run.
struct OpenedDevices {
    std::optional<engine::FilePrefs> filePrefs;
    engine::MemoryPrefs memoryPrefs;
    engine::IPrefs* prefs = nullptr;
    bool keepsWindow = false;  // a played window opens where it was left, and is remembered there
    std::unique_ptr<platform::Frontend> frontend;
    double openStart = 0, opened = 0;  // when the front end began and finished opening, after start
    std::optional<engine::FolderStorage> storage;
    std::optional<engine::FolderResources> resources;
    engine::SeededRandom random;
    engine::MainThreadQueue mainThread;
    engine::Devices devices;
    engine::LoggingLinks loggedLinks;
    engine::RecordingClipboard loggedClipboard;
    platform::SdlClipboard systemClipboard;
};

// Finds the game's data, opens the front end (a window, or headless) and the devices; false, with
// the reason in `error`, when the game cannot run.
bool OpenDevices(const PlayOptions& options, bool scripted, OpenedDevices& d, std::string& error) {
    // Without its data the game would open an empty window: say where it looked instead.
    const auto dataRoot = engine::FolderResources::FindDataRoot("/proc/self/exe", error);
    if (!dataRoot) return false;
    const std::filesystem::path& root = *dataRoot;
    platform::FrontendOptions frontendOptions;
    frontendOptions.headless = options.headless;
    frontendOptions.assetsRoot = root / "assets";
    const engine::AppPaths paths = engine::AppPaths::FromEnvironment();
    if (!paths.dataDir.empty()) frontendOptions.pixelCacheFolder = paths.dataDir / "pictures";
    frontendOptions.width = options.width;
    frontendOptions.height = options.height;
    frontendOptions.icon = root / "assets/art/logo_pawn.svg";
    frontendOptions.appId = engine::kAppId;
    // Without a home folder nothing is kept past this run, rather than kept somewhere shared.
    if (!paths.configDir.empty()) d.filePrefs.emplace(paths.configDir / "prefs.json");
    d.prefs = d.filePrefs ? static_cast<engine::IPrefs*>(&*d.filePrefs) : &d.memoryPrefs;
    engine::IPrefs& prefs = *d.prefs;
    // Before the front end starts any thread: the language is set through the environment.
    std::string noCatalogue;
    if (!engine::UseLanguage(StartLanguage(options.language, &prefs, [](const char* name) { return std::getenv(name); }),
                             engine::CatalogueFolder("/proc/self/exe"), noCatalogue))
        engine::Log(noCatalogue);
    // A played window opens where it was left; a scripted one always at its given size.
    d.keepsWindow = !options.headless && !scripted;
    if (d.keepsWindow) frontendOptions.restore = platform::LoadWindowState(prefs);
    d.openStart = MillisecondsSince(kProgramStart);
    d.frontend = platform::Frontend::Open(frontendOptions, &error);
    d.opened = MillisecondsSince(kProgramStart);
    if (!d.frontend) return false;

    if (paths.configDir.empty()) engine::Log("No home folder was found: preferences and data last for this run only");
    d.storage.emplace(paths.dataDir);
    SetLaunchServicesSettings(LoadServicesSettings(paths, options.services));
    d.resources.emplace(root);
    const std::uint64_t seed = options.seed ? *options.seed
                                            : static_cast<std::uint64_t>(Clock::now().time_since_epoch().count());
    d.random.Seed(seed);

    engine::Devices& devices = d.devices;
    devices.audio = &d.frontend->audio();
    devices.prefs = &prefs;
    devices.storage = &*d.storage;
    devices.resources = &*d.resources;
    // A headless or scripted run (tests, random taps, screenshots) never opens a browser.
    devices.links = options.headless || scripted ? static_cast<engine::ILinkOpener*>(&d.loggedLinks)
                                                 : &d.frontend->links();
    devices.random = &d.random;
    devices.mainThread = &d.mainThread;
    d.loggedClipboard.log = true;
    devices.clipboard = options.headless || scripted ? static_cast<engine::IClipboard*>(&d.loggedClipboard)
                                                     : &d.systemClipboard;
    d.frontend->FillScreenSize(devices);
    return true;
}

// Start-up ends when the first frame is drawn; --timing also sums the drawing's CPU time and keeps
// the longest frame after the first: a script's from the end of one frame to the end of the next, a
// played one's from its step to its drawing.
struct FrameTimes {
    long drawnFrames = 0;
    double drawCpu = 0;
    double longestFrame = 0;
    long endedFrames = 0;
    Clock::time_point lastEnded;
    void Ended() {
        const auto now = Clock::now();
        if (endedFrames++ > 0) {
            const double took = std::chrono::duration<double, std::milli>(now - lastEnded).count();
            longestFrame = std::max(longestFrame, took);
        }
        lastEnded = now;
    }
};

// The played game: steps the scene and draws it at the pace it asks for, asleep in between, until
// the window closes or the scene quits.
void PlayLoop(platform::Frontend& frontend, engine::Scene& scene, engine::MainThreadQueue& mainThread,
              FrameTimes& times, const std::function<void()>& draw, bool timing) {
    frontend.WakeOnPost(mainThread);
    // A long stall (a dragged window, a debugger) must not jump the game ahead; a sleep the
    // loop chose until a deadline counts in full.
    constexpr double kLongestStall = 0.1;  // seconds
    double longestStep = kLongestStall;
    auto last = Clock::now();
    bool settle = true;  // one more frame after a burst, for what its last step set in motion
    bool events = true;  // the first frame
    while (frontend.PumpEvents(scene)) {
        events = frontend.TakeEventsArrived() || events;
        const auto now = Clock::now();
        const double since = std::chrono::duration<double>(now - last).count();
        const engine::FramePace pace = engine::NextFramePace(scene, events, since);
        if (!pace.draw && !settle) {
            // Up to the deadline, counted from the last step: an event that ends the sleep
            // early without drawing leaves the deadline where it was.
            longestStep = std::isfinite(pace.waitSeconds) ? since + pace.waitSeconds + kLongestStall : kLongestStall;
            frontend.WaitForEvent(pace.waitSeconds);
            continue;
        }
        settle = pace.draw;
        events = false;
        const double dt = std::clamp(since, 0.0, longestStep);
        longestStep = kLongestStall;
        last = now;
        times.lastEnded = Clock::now();
        times.endedFrames = std::max(times.endedFrames, 1L);
        scene.Step(dt);
        if (scene.QuitRequested()) break;
        draw();
        times.Ended();
        // Timing headless is about the first frame; there is nobody to play.
        if (timing && frontend.Headless()) break;
        frontend.Present();
    }
}

int RunSceneWith(const std::vector<std::string>& args, const SceneRun* run) {
    PlayOptions options;
    std::string error;
    if (!ParseOptions(args, options, error)) {
        std::fprintf(stderr, "ludo: %s\nusage: ludo %s\n", error.c_str(), kUsage.c_str());
        return 2;
    }

    // The script is read first, so a bad one fails before anything opens.
    std::optional<Script> script;
    if (!options.script.empty()) {
        auto text = engine::ReadWholeFile(options.script);
        if (!text) {
            std::fprintf(stderr, "ludo: cannot read the script %s\n", engine::Printable(options.script).c_str());
            return 2;
        }
        ScriptError parseError;
        script = ParseScript(*text, parseError);
        if (!script) {
            std::fprintf(stderr, "%s\n", parseError.Text().c_str());
            return 1;
        }
    }
    // Installed before the scene is built, so that lines logged while building count for expect-log.
    std::optional<ScriptLog> scriptLog;
    if (script) scriptLog.emplace();

    std::string sceneName = options.gallery ? "gallery" : "Game";
    if (!options.gallery && script && !script->scene.empty()) sceneName = script->scene;
    std::function<void(engine::Scene&)> build = FindScene(sceneName);
    if (run) {
        if (script && !script->scene.empty() && script->scene != run->name) {
            std::fprintf(stderr, "ludo: the script asks for scene %s, but this command opens %s\n",
                         script->scene.c_str(), run->name.c_str());
            return 1;
        }
        sceneName = run->name;
        build = run->build;
    }
    if (!build) {
        if (script && !options.gallery && !script->scene.empty())
            std::fprintf(stderr, "%s\n", ScriptError{script->sceneLine, "no scene named " + sceneName}.Text().c_str());
        else if (sceneName == "Game")
            std::fprintf(stderr, "ludo: no game scene is built into this program yet (try --gallery)\n");
        else
            std::fprintf(stderr, "ludo: no scene named %s\n", engine::Printable(sceneName).c_str());
        return 1;
    }

    OpenedDevices opened;
    if (!OpenDevices(options, script.has_value(), opened, error)) {
        std::fprintf(stderr, "ludo: %s\n", error.c_str());
        return 1;
    }
    platform::Frontend* frontend = opened.frontend.get();

    engine::Scene scene(opened.devices, sceneName);
    build(scene);
    scene.Begin();
    const double built = MillisecondsSince(kProgramStart);

    FrameTimes times;
    auto draw = [&] {
        const double cpu = ThreadCpuMilliseconds();
        frontend->Draw(scene);
        times.drawCpu += ThreadCpuMilliseconds() - cpu;
        if (times.drawnFrames++ == 0 && options.timing)
            std::printf("first frame %.1f ms after start (%s): front end opened in %.1f ms from %.1f ms, scene built in "
                        "%.1f ms, first frame drawn in %.1f ms\n",
                        MillisecondsSince(kProgramStart), frontend->Headless() ? "headless" : "window",
                        opened.opened - opened.openStart, opened.openStart, built - opened.opened,
                        MillisecondsSince(kProgramStart) - built);
    };

    int status = 0;
    if (script) {
        FrontendHost host(*frontend, draw, [&times] { times.Ended(); });
        ScriptRunner runner(scene, host, *scriptLog, &opened.random, options.shots);
        if (auto failure = runner.Run(*script)) {
            std::fprintf(stderr, "%s\n", failure->Text().c_str());
            status = 1;
        }
    } else {
        PlayLoop(*frontend, scene, opened.mainThread, times, draw, options.timing);
    }
    if (opened.keepsWindow)
        if (auto state = frontend->CurrentWindowState()) platform::SaveWindowState(*opened.prefs, *state);
    if (options.timing && (times.drawnFrames > 0 || times.endedFrames > 0))
        std::printf("%ld frames drawn, %.3f ms of CPU per frame on average, %ld frames, longest frame %.1f ms\n",
                    times.drawnFrames, times.drawnFrames > 0 ? times.drawCpu / times.drawnFrames : 0.0,
                    times.endedFrames, times.longestFrame);
    if (status == 0 && run && run->status) status = run->status(scene);
    engine::LogRepeatCounts();  // the faults that were logged once and then only counted
    return status;
}

int RunPlay(const std::vector<std::string>& args) { return RunSceneWith(args, nullptr); }

}  // namespace

int RunScene(const std::vector<std::string>& args, const SceneRun& run) { return RunSceneWith(args, &run); }

namespace {

CommandRegistration registration{{"play", "play " + kUsage, RunPlay}};

}  // namespace

}  // namespace ludo::app
