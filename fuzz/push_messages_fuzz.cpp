// Push messages as the stream brings them: any bytes, cut into pieces anywhere. The events do not
// depend on where the pieces were cut, none carries more data than the limit, a message is read
// from all of its text, and one that is not read says why.
// max_len: 1048576 (a megabyte of the stream, many messages long)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log.hpp"
#include "online/clients/messages.hpp"

namespace {

using ludo::clients::SseEvent;

// The events of `stream` fed in pieces whose lengths `cut()` gives (at least 1).
template <class Cut>
std::vector<SseEvent> Events(std::string_view stream, std::size_t limit, Cut&& cut) {
    std::vector<SseEvent> events;
    ludo::clients::SseParser parser([&](const SseEvent& e) { events.push_back(e); }, limit);
    for (std::size_t at = 0; at < stream.size();) {
        const std::size_t n = std::min(stream.size() - at, cut());
        if (!parser.Feed(stream.data() + at, n)) std::abort();
        at += n;
    }
    return events;
}

bool Same(const std::vector<SseEvent>& a, const std::vector<SseEvent>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].event != b[i].event || a[i].data != b[i].data) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::LogSink quiet([](std::string_view) {});
    const std::string_view stream(reinterpret_cast<const char*>(data), size);
    // Piece lengths from the input itself, so that every input is cut its own way.
    std::uint64_t state = 0x9e3779b97f4a7c15ull ^ size;
    for (unsigned char c : stream) state = (state ^ c) * 0x100000001b3ull;
    auto random = [&]() -> std::size_t {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return 1 + state % 23;
    };
    for (const std::size_t limit : {std::size_t{64 * 1024}, std::size_t{24}}) {
        const auto whole = Events(stream, limit, [&] { return stream.size(); });
        if (!Same(whole, Events(stream, limit, [] { return std::size_t{1}; }))) std::abort();
        if (!Same(whole, Events(stream, limit, random))) std::abort();
        for (const SseEvent& e : whole) {
            if (e.data.size() > limit) std::abort();
            std::string why;
            const auto message = ludo::clients::ParsePushMessage(e.data, &why);
            if (!message && why.empty()) std::abort();
            if (message && e.data.find('\0') != std::string::npos) std::abort();  // all of the text counts
        }
    }
    return 0;
}
