/*
 * Routes log lines to the current sink or stderr, counts repeated causes, and cleans and bounds
 * outside text for display. The sink and the counts are shared by the whole process under one
 * non-recursive mutex, which is released before a line is handed on. A LogSink swaps both out and
 * later puts them back, so nested sinks must end in the reverse order of their start. LogCapture
 * builds on that and guards its lines with a mutex of its own.
 */
#include "engine/log.hpp"

#include <cstdio>

namespace engine {
namespace {
std::mutex& SinkMutex() {
    // Built on first use, so code that logs during static initialisation finds it ready.
    static std::mutex m;
    return m;
}
std::function<void(std::string_view)>& CurrentSink() {
    static std::function<void(std::string_view)> sink;
    return sink;
}
// std::less<> lets find take a string_view, so counting a repeat builds no string.
std::map<std::string, long long, std::less<>>& CurrentCauses() {
    static std::map<std::string, long long, std::less<>> causes;
    return causes;
}
}  // namespace

bool LogOnce(std::string_view cause, std::string_view line) {
    {
        std::lock_guard lock(SinkMutex());
        auto& causes = CurrentCauses();
        auto it = causes.find(cause);
        if (it != causes.end()) {
            ++it->second;
            return false;
        }
        causes.emplace(std::string(cause), 1);
    }
    Log(line);
    return true;
}

long long TimesCameUp(std::string_view cause) {
    std::lock_guard lock(SinkMutex());
    const auto& causes = CurrentCauses();
    const auto it = causes.find(cause);
    return it == causes.end() ? 0 : it->second;
}

void LogRepeatCounts() {
    std::vector<std::string> lines;
    {
        std::lock_guard lock(SinkMutex());
        for (const auto& [cause, times] : CurrentCauses())
            if (times > 1) lines.push_back(cause + ": " + std::to_string(times) + " times in all this run");
    }
    for (const std::string& l : lines) Log(l);
}

std::string Printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    auto escape = [&](unsigned char b) {
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 15];
    };
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == '\\') {
            out += "\\\\";
            ++i;
        } else if (b < 0x20 || b == 0x7F) {
            escape(b);
            ++i;
        } else if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
        } else {
            // One UTF-8 sequence, kept whole when it is well formed and not a C1 control.
            const size_t length = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b <= 0xDF ? 2 : 0;
            // Bytes from F5 up fall into the three-byte case above, so they are turned down here,
            // as is a sequence cut off by the end of the text.
            bool ok = length > 0 && b <= 0xF4 && i + length <= text.size();
            for (size_t k = 1; ok && k < length; ++k) ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
            if (ok) {
                const auto b1 = static_cast<unsigned char>(text[i + 1]);
                // Overlong forms, surrogates, beyond U+10FFFF, and U+0080..U+009F.
                if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 >= 0xA0) || (b == 0xF0 && b1 < 0x90) ||
                    (b == 0xF4 && b1 >= 0x90) || (b == 0xC2 && b1 < 0xA0))
                    ok = false;
            }
            if (!ok) {
                // Only this byte is escaped and the scan resumes at the next one: E2 41 gives \xe2
                // and then a plain A.
                escape(b);
                ++i;
            } else {
                out.append(text.substr(i, length));
                i += length;
            }
        }
    }
    return out;
}

std::string Shortened(std::string_view text, std::size_t maxChars) {
    // Characters are counted by the bytes that start one (anything but a continuation byte).
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars == maxChars) {
            // Cut before this character, leaving room for the ellipsis in the count.
            std::size_t end = i;
            // Steps back over one whole character: abcd with a limit of 3 stops at d, drops c as
            // well, and gives ab plus the ellipsis, three characters in all.
            if (maxChars > 0) {
                do --end;
                while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80);
            }
            while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\n')) --end;  // "word…", not "word …"
            return std::string(text.substr(0, end)) + "\u2026";
        }
        ++chars;
    }
    return std::string(text);
}

void Log(std::string_view line) {
    std::function<void(std::string_view)> sink;
    {
        std::lock_guard lock(SinkMutex());
        // The copy lets the sink run after the lock is released, so a sink may itself call Log.
        sink = CurrentSink();
    }
    if (sink) {
        sink(line);
    } else {
        // A string_view need not end in a NUL, so its length is passed as the precision.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
}

LogSink::LogSink(std::function<void(std::string_view)> sink) {
    std::lock_guard lock(SinkMutex());
    previous_ = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    previousCauses_ = std::move(CurrentCauses());
    // A moved-from map is left in an unspecified state, so it is cleared to make the new counts
    // start from nothing.
    CurrentCauses().clear();
}

LogSink::~LogSink() {
    std::lock_guard lock(SinkMutex());
    // Counts made under this sink are dropped here; LogRepeatCounts has to run before that to
    // report them.
    CurrentSink() = std::move(previous_);
    CurrentCauses() = std::move(previousCauses_);
}

// sink_ is declared last in the class, so lines are routed here only once mutex_ and lines_ exist,
// and routing ends before those two are destroyed.
LogCapture::LogCapture()
    : sink_([this](std::string_view line) {
          std::lock_guard lock(mutex_);
          lines_.emplace_back(line);
      }) {}

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogCapture::Contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(std::string_view line) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& l : lines_) n += (l == line);
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace engine
