#pragma once
// The game's log. Lines go to stderr by default; tests capture them.
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Writes one line. Safe to call from any thread.
void Log(std::string_view line);

// Logs `line` the first time `cause` comes up in this run and only counts it after that, so that a
// fault that repeats (each turn, each file of a folder, each message) gives one line, not a flood.
// Returns whether the line was written. Each LogSink starts a count of its own.
bool LogOnce(std::string_view cause, std::string_view line);
// How many times `cause` came up in this run (under the current sink).
long long TimesCameUp(std::string_view cause);
// One line for each cause that came up more than once: "CAUSE: N times in all this run".
void LogRepeatCounts();

// Outside text made safe to show in a log line or an error on a terminal: control bytes (C0, DEL,
// C1) and bytes that are not UTF-8 become \xNN escapes, a backslash becomes \\; the rest is kept.
std::string Printable(std::string_view text);

// Outside text bounded: at most `maxChars` characters (UTF-8 sequences kept whole), the rest
// replaced by "…". Text within the limit is returned as it is.
std::string Shortened(std::string_view text, std::size_t maxChars);

// Outside text for a log line: shortened to `maxChars`, then made printable.
inline std::string Quoted(std::string_view text, std::size_t maxChars = 200) { return Printable(Shortened(text, maxChars)); }

// Replaces where lines go for as long as the object lives (nested captures stack).
class LogSink {
public:
    explicit LogSink(std::function<void(std::string_view)> sink);
    ~LogSink();
    LogSink(const LogSink&) = delete;
    LogSink& operator=(const LogSink&) = delete;

private:
    std::function<void(std::string_view)> previous_;
    std::map<std::string, long long, std::less<>> previousCauses_;
};

// Collects every line logged while it lives; thread-safe.
class LogCapture {
public:
    LogCapture();
    std::vector<std::string> Lines() const;
    bool Contains(std::string_view text) const;  // some line contains text
    int Count(std::string_view line) const;      // lines equal to line
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    LogSink sink_;
};

}  // namespace engine
