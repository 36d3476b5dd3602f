/*
 * Turns the bytes of a push stream into events and the JSON text of one message into a
 * PushMessage. Feed gathers bytes into lines, Line gathers fields into event_, and an empty line
 * hands the event to onEvent_. The parser keeps its state between calls, so pieces must be fed in
 * the order they arrived. ParsePushMessage is separate and keeps no state.
 */
#include "online/clients/messages.hpp"

#include <nlohmann/json.hpp>

#include "engine/json.hpp"
#include "engine/log.hpp"

namespace ludo::clients {

bool SseParser::Feed(const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\n') {
            // Lines may end in "\r\n" or "\n". The '\r' is removed only here because the two bytes
            // can arrive in different pieces.
            if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
            if (lineTooLong_)
                tooLarge_ = true;  // the event it belongs to is dropped
            else
                Line(pending_);
            pending_.clear();
            lineTooLong_ = false;
        } else if (pending_.size() < maxEventBytes_ + 8) {
            // With the default limit of 65536 a line can hold 65544 bytes: room for "data: " (6),
            // a value of full size and the '\r'. Further bytes are skipped, so an endless line
            // cannot grow the buffer.
            pending_ += c;
        } else {
            lineTooLong_ = true;
        }
    }
    return true;
}

void SseParser::Line(const std::string& line) {
    if (line.empty()) {
        // An event with a name but no data line is not passed on.
        if (hasData_ && !tooLarge_) onEvent_(event_);
        if (tooLarge_) engine::Log("A push message larger than " + std::to_string(maxEventBytes_) + " bytes was dropped");
        event_ = {};
        hasData_ = tooLarge_ = false;
        return;
    }
    if (line.front() == ':') return;  // a comment: keeps the connection alive
    const auto colon = line.find(':');
    // Without a colon npos makes the whole line the field name, with an empty value.
    const std::string field = line.substr(0, colon);
    std::string value = colon == std::string::npos ? std::string() : line.substr(colon + 1);
    // Only one space after the colon belongs to the syntax; further ones are part of the value.
    if (!value.empty() && value.front() == ' ') value.erase(value.begin());
    if (field == "event") {
        event_.event = value;
    } else if (field == "data") {
        // Tests hasData_ and not the text, so an empty first line still counts: "data:" then
        // "data: x" gives "\nx".
        if (hasData_) event_.data += '\n';
        event_.data += value;
        hasData_ = true;
        if (event_.data.size() > maxEventBytes_) {
            // The flag lasts until the empty line that ends the event, so data lines that follow
            // cannot revive it as a shortened message.
            tooLarge_ = true;
            event_.data.clear();
        }
    }
}

std::optional<PushMessage> ParsePushMessage(const std::string& json, std::string* why) {
    auto fail = [&](std::string reason) -> std::optional<PushMessage> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    engine::JsonFault fault = engine::JsonFault::None;
    std::string problem;
    const auto parsed = engine::ParseJson(json, &problem, &fault);
    if (!parsed)
        return fail(fault == engine::JsonFault::NulByte || fault == engine::JsonFault::TooDeep ? "not JSON: " + problem
                                                                                               : "not JSON");
    const nlohmann::json& j = *parsed;
    if (!j.is_object()) return fail("not a JSON object");
    // Absent and null both give nothing; a value that is not text gives its JSON, so 5 becomes
    // "5".
    auto text = [&](const char* key) -> std::optional<std::string> {
        auto it = j.find(key);
        if (it == j.end() || it->is_null()) return std::nullopt;
        return it->is_string() ? it->get<std::string>() : it->dump();
    };
    PushMessage m;
    const auto title = text("title");
    const auto body = text("body");
    // An empty title still counts as present: {"title":""} makes a notification with two empty
    // texts.
    if (title || body) m.notification = PushNotification{title.value_or(""), body.value_or("")};
    m.from = text("from").value_or("");
    if (auto it = j.find("data"); it != j.end() && !it->is_null()) {
        if (!it->is_object()) return fail("its \"data\" is not an object");
        // Unlike the fields above, a null in here is kept, as the text "null".
        for (const auto& [k, v] : it->items()) m.data[k] = v.is_string() ? v.get<std::string>() : v.dump();
    }
    return m;
}

}  // namespace ludo::clients
