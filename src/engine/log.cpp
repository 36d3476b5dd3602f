#include "engine/log.hpp"

#include <cstdio>

namespace engine {
namespace {
std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}
std::function<void(std::string_view)>& CurrentSink() {
    static std::function<void(std::string_view)> sink;
    return sink;
}
}  // namespace

void Log(std::string_view line) {
    std::function<void(std::string_view)> sink;
    {
        std::lock_guard lock(SinkMutex());
        sink = CurrentSink();
    }
    if (sink) {
        sink(line);
    } else {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
}

LogSink::LogSink(std::function<void(std::string_view)> sink) {
    std::lock_guard lock(SinkMutex());
    previous_ = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
}

LogSink::~LogSink() {
    std::lock_guard lock(SinkMutex());
    CurrentSink() = std::move(previous_);
}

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
