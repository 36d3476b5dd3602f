#pragma once
// Scripts of steps run against the live scene: the end-to-end tests and visual checks.
//
//   # a comment; blank lines are skipped
//   scene gallery          (first step only: which registered scene to build; default "Game")
//   wait 1.5               (seconds of game time, in frames of 1/60 s; at most a day)
//   tap PlayButton         (the active object of that name, by its UI control or its tap area)
//   tap 240 700            (reference pixels, top-left origin)
//   drag 100 400 160 420   (press at the first point, move to the second over a few frames, release)
//   key space
//   wheel 240 500 -3       (turns of the mouse wheel over a point; negative turns towards the player)
//   roll 6                 (the next roll of any seat shows this face, 1 to 6)
//   speed 8                (game seconds per real second from here on, 0.25 to 16: long games run fast)
//   screenshot menu.png    (under the shots folder)
//   expect-log Game started
//   wait-log Online: seat 1  (frames until a line logged since the last log step contains the
//                            text, for at most 60 seconds of real time, or the seconds given
//                            first: wait-log 20 TEXT)
//   play GAME OVER           (as wait-log, rolling every die this device may roll and taking the
//                            first piece offered, by the keyboard: play 300 TEXT)
//   type k7mx2p              (each character as a key press, one frame each)
//   expect-active GameOverPanel
//   expect-inactive MenuPanel
//   seed 42
//   quit
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log.hpp"
#include "engine/math.hpp"

namespace engine {
class Scene;
class SeededRandom;
}  // namespace engine

namespace ludo::app {

struct ScriptStep {
    enum class Kind { Scene, Wait, TapName, TapPoint, Drag, Wheel, Key, Roll, Speed, Screenshot, ExpectLog, ExpectActive, ExpectInactive, ExpectText, Seed, Quit, WaitLog, Play, Type };
    Kind kind = Kind::Quit;
    int line = 0;         // 1-based line in the file
    std::string text;     // object name, key, file, log text or scene name
    std::string shown;    // expect-text: the text the object shows
    double seconds = 0;   // wait; the factor of speed; the wheel's notches
    engine::Vec2 point;   // tap X Y, the start of a drag and where the wheel turns, reference pixels
    engine::Vec2 to;      // the end of a drag
    std::uint64_t seed = 0;
    int face = 0;         // roll
};

struct Script {
    std::string scene;  // from a leading `scene NAME`; empty when the script does not choose
    int sceneLine = 0;  // the line of that step
    std::vector<ScriptStep> steps;
};

struct ScriptError {
    int line = 0;
    std::string message;
    // "script:LINE: message", with control bytes of the script's text escaped
    std::string Text() const;
};

// One line: a step, nothing for a blank or comment line, or `error`.
std::optional<ScriptStep> ParseScriptLine(std::string_view line, int lineNumber, std::string& error);
// A whole script; the first bad line is the error.
std::optional<Script> ParseScript(std::string_view text, ScriptError& error);

// What the runner needs from the app around it.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    // After each frame step: draws the frame and, in a window, shows it at the display's pace.
    // False once the window was closed.
    virtual bool ShowFrame(engine::Scene& scene) = 0;
    // Saves the current frame as a PNG file.
    virtual bool SaveScreenshot(engine::Scene& scene, const std::filesystem::path& file, std::string& error) = 0;
};

// Every logged line, kept for expect-log and passed on to stderr unless quiet. Install it before
// the scene is built so that lines logged while building count.
class ScriptLog {
public:
    explicit ScriptLog(bool echo = true);
    size_t Size() const;
    // Whether a line from `from` on contains `text`.
    bool ContainsSince(size_t from, std::string_view text) const;
    // The first line from `from` on that contains `text`.
    std::optional<size_t> FindSince(size_t from, std::string_view text) const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    bool echo_;
    engine::LogSink sink_;
};

class ScriptRunner {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;
    static constexpr double kLongestWait = 24 * 60 * 60;  // seconds

    // `random` may be null (then `seed` fails); screenshots go under `shotsDir`.
    ScriptRunner(engine::Scene& scene, ScriptHost& host, const ScriptLog& log, engine::SeededRandom* random,
                 std::filesystem::path shotsDir);
    // Runs the steps in order; the first failing one is the error. Stops early, without error, at
    // `quit` or when the scene asks to quit.
    std::optional<ScriptError> Run(const Script& script);

private:
    std::optional<std::string> RunStep(const ScriptStep& step, bool& stop);
    bool Frame();
    std::optional<std::string> TapObject(const std::string& name);
    // Frames (with the keys of `play`) until the log has `text`, or an error after `seconds` of
    // real time.
    std::optional<std::string> FramesUntilLogged(const std::string& text, double seconds, bool play);

    engine::Scene& scene_;
    ScriptHost& host_;
    const ScriptLog& log_;
    engine::SeededRandom* random_;
    std::filesystem::path shots_;
    size_t logMark_ = 0;
    bool closed_ = false;
};

}  // namespace ludo::app
