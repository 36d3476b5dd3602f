#pragma once
// Reading push messages: the server-sent-events stream and the JSON of one message.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "online/clients/messaging_client.hpp"

namespace ludo::clients {

struct SseEvent {
    std::string event;  // empty for a plain message
    std::string data;   // the data lines joined by line breaks
};

// Splits a stream into events as its pieces arrive. An event's data past `maxEventBytes` is
// dropped with one log line.
class SseParser {
public:
    explicit SseParser(std::function<void(const SseEvent&)> onEvent, std::size_t maxEventBytes = 64 * 1024)
        : onEvent_(std::move(onEvent)), maxEventBytes_(maxEventBytes) {}
    // Always true (the stream goes on).
    bool Feed(const char* data, std::size_t size);

private:
    void Line(const std::string& line);
    std::function<void(const SseEvent&)> onEvent_;
    std::size_t maxEventBytes_;
    std::string pending_;  // an unfinished line
    SseEvent event_;
    bool hasData_ = false;
    bool tooLarge_ = false;
    bool lineTooLong_ = false;
};

// {"title","body","from","data":{...}}: a notification when there is a title or a body; data values
// that are not text are kept as their JSON text. Nothing (and `why`) for anything but an object.
std::optional<PushMessage> ParsePushMessage(const std::string& json, std::string* why);

}  // namespace ludo::clients
