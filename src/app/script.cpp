/*
 * Turns a line-based script into typed steps and plays them against a scene. ParseScript hands
 * each line to ParseScriptLine and gives up at the first bad one; ScriptRunner::Run then carries
 * out the steps in order, until one fails, the window closes or a quit is asked for. Input steps
 * feed the scene and advance it through Frame, which also shows it through the host. Steps about
 * the log search the lines gathered by ScriptLog from a shared mark that moves past each match, so
 * their order in the script matters. Parsing and running both report failure as a ScriptError with
 * the script's line number.
 */
#include "app/script.hpp"

#include <charconv>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstdio>

#include "engine/devices.hpp"
#include "engine/scene.hpp"
#include "engine/tap.hpp"
#include "engine/ui.hpp"
#include "ui/game_ui.hpp"

namespace ludo::app {

namespace {

// Also strips a carriage return, so a script with Windows line ends parses the same. The result
// points into the argument and is valid only as long as that text.
std::string_view Trim(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        // Blanks at the end of the text leave j equal to i; the test keeps them from adding an
        // empty word.
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// The whole word must be a number: "5" passes, "5s" does not. The check for a finite value is
// needed because from_chars also accepts "inf" and "nan".
bool Number(std::string_view s, double& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}

// For an unsigned type from_chars refuses a minus sign and reports a value too large for 64 bits,
// so "-1" fails instead of wrapping round.
bool Unsigned(std::string_view s, std::uint64_t& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

bool EndsWithPng(std::string_view s) {
    // At least one character must stand before the ending: "a.png" passes, a bare ".png" does not.
    if (s.size() < 5) return false;
    std::string tail(s.substr(s.size() - 4));
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".png";
}

}  // namespace

std::string ScriptError::Text() const { return "script:" + std::to_string(line) + ": " + engine::Printable(message); }

// There are three outcomes: a step; nothing with an empty `error`, for a blank line or a comment;
// nothing with a message, for a bad line. Each failure must therefore set a message, or the line
// would be skipped silently.
std::optional<ScriptStep> ParseScriptLine(std::string_view raw, int lineNumber, std::string& error) {
    error.clear();
    const std::string_view line = Trim(raw);
    if (line.empty() || line.front() == '#') return std::nullopt;
    // Only the first blank separates the verb: "tap Play Button" gives "tap" and "Play Button", so
    // a name may hold spaces.
    const size_t cut = line.find_first_of(" \t");
    const std::string_view verb = line.substr(0, cut);
    const std::string_view rest = cut == std::string_view::npos ? std::string_view{} : Trim(line.substr(cut));
    const auto words = Words(rest);
    ScriptStep step;
    step.line = lineNumber;
    using K = ScriptStep::Kind;
    auto fail = [&](std::string message) -> std::optional<ScriptStep> {
        error = std::move(message);
        return std::nullopt;
    };
    // Sets the error itself, so a caller that gets false just returns nullopt.
    auto needRest = [&](const char* what) {
        if (rest.empty()) error = std::string(verb) + " needs " + what;
        return !rest.empty();
    };

    if (verb == "wait") {
        step.kind = K::Wait;
        if (words.size() != 1 || !Number(words[0], step.seconds) || step.seconds < 0 ||
            step.seconds > ScriptRunner::kLongestWait)
            return fail("wait needs a number of seconds from 0 to 86400 (a day)");
    } else if (verb == "tap") {
        double x = 0, y = 0;
        // Two numbers mean a point and anything else is a name: "tap 10 20" is a point, but "tap
        // 10" looks for an object named "10".
        if (words.size() == 2 && Number(words[0], x) && Number(words[1], y)) {
            step.kind = K::TapPoint;
            step.point = {static_cast<float>(x), static_cast<float>(y)};
        } else {
            if (!needRest("an object name or X Y")) return std::nullopt;
            step.kind = K::TapName;
            step.text = rest;
        }
    } else if (verb == "drag") {
        step.kind = K::Drag;
        double n[4] = {0, 0, 0, 0};
        if (words.size() != 4 || !Number(words[0], n[0]) || !Number(words[1], n[1]) || !Number(words[2], n[2]) ||
            !Number(words[3], n[3]))
            return fail("drag needs X1 Y1 X2 Y2 in reference pixels");
        step.point = {static_cast<float>(n[0]), static_cast<float>(n[1])};
        step.to = {static_cast<float>(n[2]), static_cast<float>(n[3])};
    } else if (verb == "wheel") {
        step.kind = K::Wheel;
        double n[3] = {0, 0, 0};
        if (words.size() != 3 || !Number(words[0], n[0]) || !Number(words[1], n[1]) || !Number(words[2], n[2]) ||
            std::fabs(n[2]) > 100)
            return fail("wheel needs X Y in reference pixels and a number of notches from -100 to 100");
        step.point = {static_cast<float>(n[0]), static_cast<float>(n[1])};
        // The notches travel in `seconds`, the field that also carries the factor of a speed step.
        step.seconds = n[2];
    } else if (verb == "key") {
        step.kind = K::Key;
        if (words.size() != 1) return fail("key needs one key name");
        step.text = words[0];
        // Key names are lowered here, so "Space" and "space" queue the same key.
        for (char& c : step.text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (verb == "roll") {
        step.kind = K::Roll;
        std::uint64_t face = 0;
        if (words.size() != 1 || !Unsigned(words[0], face) || face < 1 || face > 6)
            return fail("roll needs a face from 1 to 6");
        step.face = static_cast<int>(face);
    } else if (verb == "speed") {
        step.kind = K::Speed;
        if (words.size() != 1 || !Number(words[0], step.seconds) || step.seconds < 0.25 || step.seconds > 16)
            return fail("speed needs a factor from 0.25 to 16");
    } else if (verb == "screenshot") {
        step.kind = K::Screenshot;
        if (words.size() != 1 || !EndsWithPng(words[0])) return fail("screenshot needs one FILE.png");
        step.text = words[0];
    } else if (verb == "expect-log") {
        step.kind = K::ExpectLog;
        if (!needRest("the text of a log line")) return std::nullopt;
        step.text = rest;
    } else if (verb == "expect-active" || verb == "expect-inactive") {
        step.kind = verb == "expect-active" ? K::ExpectActive : K::ExpectInactive;
        if (!needRest("an object name")) return std::nullopt;
        step.text = rest;
    } else if (verb == "expect-text") {
        step.kind = K::ExpectText;
        if (words.size() < 2) return fail("expect-text needs an object name and the text it shows");
        // The name is the first word alone here, unlike in expect-active, because the rest of the
        // line is the expected text.
        step.text = words[0];
        // Cut from `rest` and not joined from the words, so repeated blanks inside the expected
        // text survive.
        step.shown = Trim(rest.substr(words[0].size()));
    } else if (verb == "wait-log" || verb == "play") {
        step.kind = verb == "play" ? K::Play : K::WaitLog;
        step.seconds = 60;
        std::string_view text = rest;
        // The time is optional: "play 5 wins" waits up to 5 seconds for "wins", and "play wins" up
        // to 60. A number standing alone is the text itself, so "play 5" looks for "5".
        if (words.size() >= 2 && Number(words[0], step.seconds)) text = Trim(rest.substr(words[0].size()));
        if (step.seconds <= 0 || step.seconds > 3600) return fail(std::string(verb) + " waits more than 0 and at most 3600 seconds");
        if (text.empty()) return fail(std::string(verb) + " needs the text of a log line");
        step.text = text;
    } else if (verb == "type") {
        step.kind = K::Type;
        if (words.size() != 1 || words[0].size() > 64) return fail("type needs one word of at most 64 characters");
        step.text = words[0];
    } else if (verb == "seed") {
        step.kind = K::Seed;
        if (words.size() != 1 || !Unsigned(words[0], step.seed)) return fail("seed needs a whole number, 0 or more");
    } else if (verb == "quit") {
        step.kind = K::Quit;
        if (!rest.empty()) return fail("quit takes nothing after it");
    } else if (verb == "scene") {
        step.kind = K::Scene;
        if (words.size() != 1) return fail("scene needs one scene name");
        step.text = words[0];
    } else {
        return fail("unknown step '" + std::string(verb) + "'");
    }
    return step;
}

// All or nothing: the first bad line discards the steps gathered so far.
std::optional<Script> ParseScript(std::string_view text, ScriptError& error) {
    Script script;
    int number = 0;
    size_t start = 0;
    // With "a\nb", 3 characters long, the lines start at 0 and 2, and the next start, 4, ends the
    // loop. A text ending in a line break yields one more, empty line, which parses to nothing.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        ++number;
        std::string message;
        auto step = ParseScriptLine(text.substr(start, end - start), number, message);
        // The message is tested before the step, since a blank line returns no step either.
        if (!message.empty()) {
            error = {number, message};
            return std::nullopt;
        }
        if (step) {
            if (step->kind == ScriptStep::Kind::Scene) {
                // A scene line adds no step, so a second one right after it is noticed only
                // through `script.scene`.
                if (!script.steps.empty() || !script.scene.empty()) {
                    error = {number, "scene can only be the first step"};
                    return std::nullopt;
                }
                script.scene = step->text;
                script.sceneLine = number;
            } else {
                script.steps.push_back(std::move(*step));
            }
        }
        start = end + 1;
    }
    return script;
}

// The sink captures `this`, so the log must stay at its address for as long as the sink can be
// called.
ScriptLog::ScriptLog(bool echo)
    : echo_(echo), sink_([this](std::string_view line) {
          // Held during the echo as well, so that stderr shows the lines in the order they are
          // stored.
          std::lock_guard lock(mutex_);
          lines_.emplace_back(line);
          if (echo_) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
      }) {}

// The count can serve as a mark: passed to ContainsSince later, it limits the search to lines
// logged after this moment.
size_t ScriptLog::Size() const {
    std::lock_guard lock(mutex_);
    return lines_.size();
}

bool ScriptLog::ContainsSince(size_t from, std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (size_t i = from; i < lines_.size(); ++i)
        if (lines_[i].find(text) != std::string::npos) return true;
    return false;
}

// The index counts from the start of the log, not from `from`, so a caller can search on from the
// index plus one. A `from` past the end finds nothing.
std::optional<size_t> ScriptLog::FindSince(size_t from, std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (size_t i = from; i < lines_.size(); ++i)
        if (lines_[i].find(text) != std::string::npos) return i;
    return std::nullopt;
}

ScriptRunner::ScriptRunner(engine::Scene& scene, ScriptHost& host, const ScriptLog& log, engine::SeededRandom* random,
                           std::filesystem::path shotsDir)
    : scene_(scene), host_(host), log_(log), random_(random), shots_(std::move(shotsDir)) {}

// Advances the scene by a fixed time, whatever the real clock says, and then shows it. Once the
// host reports the window closed, `closed_` stays set and Run stops after the current step.
bool ScriptRunner::Frame() {
    scene_.Step(kFrameSeconds);
    if (!host_.ShowFrame(scene_)) closed_ = true;
    return !closed_;
}

std::optional<std::string> ScriptRunner::TapObject(const std::string& name) {
    engine::SceneObject* obj = scene_.Find(name, true);
    // The second search, without the active flag, only serves to tell a hidden object from a
    // missing one in the message.
    if (!obj) return scene_.Find(name) ? name + " is not active" : "no object named " + name;
    std::optional<engine::Vec2> canvas;
    // A UI control is tapped at its rectangle's centre.
    if (auto* rect = obj->GetComponent<engine::UIRect>();
        rect && (obj->GetComponent<engine::UIButton>() || obj->GetComponent<engine::UIToggle>() ||
                 obj->GetComponent<engine::UIImage>()))
        canvas = rect->CentreCanvas();
    if (!canvas) {
        // Otherwise the first enabled, active tap area on it or under it (a piece's is on its child).
        std::vector<engine::TapArea*> areas;
        obj->GetComponentsInChildren(areas);
        // Tells apart having no tap area at all from having only disabled or hidden ones.
        bool anyArea = false;
        for (auto* a : areas) {
            anyArea = true;
            if (a->enabled && a->gameObject().ActiveInHierarchy()) {
                canvas = engine::Scene::WorldToCanvas(a->CentreWorld());
                break;
            }
        }
        if (!canvas) return name + (anyArea ? "'s tap area is disabled" : " has no tap area or UI control");
    }
    // Scene::Tap takes reference coordinates, the same as the X and Y of a tap step.
    const engine::Vec2 reference = engine::Scene::CanvasToReference(*canvas);
    // Succeeds when anything takes the tap at that point; the taker is not compared with `name`,
    // and for a piece it may be a child.
    if (scene_.Tap(reference).empty()) {
        char where[64];
        std::snprintf(where, sizeof where, " (%.1f, %.1f)", reference.x, reference.y);
        return "nothing took the tap on " + name + where;
    }
    return std::nullopt;
}

std::optional<std::string> ScriptRunner::FramesUntilLogged(const std::string& text, double seconds, bool play) {
    // The limit is in real seconds, so it holds whatever the speed factor and however long a frame
    // takes.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!closed_ && !scene_.QuitRequested()) {
        // Searched before the first frame, so a line logged since the mark by an earlier step
        // counts at once. The deadline is tested after the search, so a line from the last frame
        // is still found.
        if (const auto at = log_.FindSince(logMark_, text)) {
            logMark_ = *at + 1;
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() > until)
            return "no log line containing '" + text + "' after " + std::to_string(static_cast<int>(seconds)) + " s";
        if (play) {
            // What a player at the keyboard does: roll a lit die, take the first piece offered.
            scene_.QueueKey("space");
            scene_.QueueKey("1");
        }
        Frame();
        // Outside answers come in real time: a frame never runs ahead of them by much.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Reached when the window closes or a quit is asked for; it is no failure here, and Run
    // decides what it means.
    return std::nullopt;
}

std::optional<std::string> ScriptRunner::RunStep(const ScriptStep& step, bool& stop) {
    using K = ScriptStep::Kind;
    switch (step.kind) {
        case K::Wait: {
            // Counted in whole frames of game time, rounded to the nearest, so "wait 0" runs none.
            const long frames = std::lround(step.seconds / kFrameSeconds);
            for (long i = 0; i < frames && !closed_ && !scene_.QuitRequested(); ++i) Frame();
            break;
        }
        case K::TapName:
            if (auto err = TapObject(step.text)) return err;
            Frame();  // the frame in which the tap lands
            break;
        case K::TapPoint:
            // The result is ignored, so a tap on an empty point is no failure, unlike a tap by
            // name.
            scene_.Tap(step.point);
            Frame();
            break;
        case K::Drag: {
            // As the mouse gives it: the press (also a tap), moves while held, the release.
            using P = engine::PointerEvent::Kind;
            scene_.QueueTap(step.point);
            scene_.QueuePointer({P::Down, step.point});
            Frame();
            constexpr int kMoves = 8;
            for (int i = 1; i <= kMoves && !closed_; ++i) {
                // f goes from 1/8 to 1: a drag from x = 0 to x = 80 moves through 10, 20 and so on
                // to 80. The last move is already at the point of release.
                const float f = static_cast<float>(i) / kMoves;
                scene_.QueuePointer({P::Move, step.point + (step.to - step.point) * f});
                Frame();
            }
            scene_.QueuePointer({P::Up, step.to});
            Frame();
            break;
        }
        case K::Wheel:
            scene_.QueueWheel({step.point, static_cast<float>(step.seconds)});
            Frame();
            break;
        case K::Key:
            scene_.QueueKey(step.text);
            Frame();
            break;
        case K::Speed:
            // Runs no frame, and stays in force for later steps until another speed step changes
            // it.
            scene_.timeScale = static_cast<float>(step.seconds);
            break;
        case K::Roll: {
            // Through the game's own test hook, as its debug buttons do.
            engine::SceneObject* obj = scene_.Find("GameUI");
            GameUI* ui = obj ? obj->GetComponent<GameUI>() : nullptr;
            if (!ui || !ui->GameLogicRef) return "roll needs the game scene";
            // Runs no frame of its own, so whatever follows from the roll over time plays out
            // during the next steps.
            ui->RollDiceWith(step.face);
            break;
        }
        case K::Screenshot: {
            std::string error;
            if (!host_.SaveScreenshot(scene_, shots_ / step.text, error)) return "screenshot failed: " + error;
            break;
        }
        case K::ExpectLog: {
            // Lines logged together can be checked one after another, in their order.
            const auto at = log_.FindSince(logMark_, step.text);
            if (!at) return "no log line containing '" + step.text + "'";
            // With A, B and C logged and the mark at 0, finding B sets it to 2; C can still be
            // found after that, but A cannot.
            logMark_ = *at + 1;
            break;
        }
        case K::ExpectActive:
            if (!scene_.Find(step.text, true))
                return scene_.Find(step.text) ? step.text + " is not active" : "no object named " + step.text;
            break;
        case K::ExpectInactive:
            // The object must exist: a misspelt name is reported and does not pass as inactive.
            if (!scene_.Find(step.text)) return "no object named " + step.text;
            if (scene_.Find(step.text, true)) return step.text + " is active";
            break;
        case K::ExpectText: {
            // Searches hidden objects as well, so a text can be checked before it is shown. The
            // match below is exact, not a search within the text.
            const engine::SceneObject* o = scene_.Find(step.text);
            if (!o) return "no object named " + step.text;
            const auto* t = o->GetComponent<engine::UIText>();
            if (!t) return step.text + " shows no text";
            if (t->text != step.shown) return step.text + " shows \"" + engine::Quoted(t->text, 80) + "\", not \"" + step.shown + "\"";
            break;
        }
        case K::Seed:
            if (!random_) return "no seedable random source";
            random_->Seed(step.seed);
            break;
        case K::WaitLog: return FramesUntilLogged(step.text, step.seconds, false);
        case K::Play: return FramesUntilLogged(step.text, step.seconds, true);
        case K::Type:
            for (char c : step.text) {
                // Each character gets its own frame and is sent as a lower-case key name, so
                // capitals in the script make no difference.
                scene_.QueueKey(std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c)))));
                Frame();
            }
            break;
        case K::Quit: stop = true; break;
        // Nothing to do: ParseScript stores the scene's name in the script and does not put this
        // kind among the steps.
        case K::Scene: break;
    }
    return std::nullopt;
}

std::optional<ScriptError> ScriptRunner::Run(const Script& script) {
    for (const auto& step : script.steps) {
        bool stop = false;
        if (auto message = RunStep(step, stop)) return ScriptError{step.line, *message};
        // Checked after the step's own error, so a window closed during a wait for the log is
        // reported here with that step's line.
        if (closed_) return ScriptError{step.line, "the window was closed"};
        // A quit, by the script or by the game itself, ends the run as a success and leaves the
        // remaining steps undone.
        if (stop || scene_.QuitRequested()) break;
    }
    return std::nullopt;
}

}  // namespace ludo::app
