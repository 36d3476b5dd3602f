// A game server's or a game client's incoming message: any bytes. A client message that reads is
// one of the protocol's types and writes out as a message that reads back the same; a refused one
// says why with a reason word. A server message or an event that reads keeps within its bounds.
// max_len: 8192 (twice the largest message a peer may send)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "online/clients/game_protocol.hpp"

namespace online = ludo::online;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string reason, why;
    auto m = online::ReadClientMessage(text, reason, why);
    if (!m) {
        if (reason.empty() || why.empty()) std::abort();
    } else {
        if (m->name.size() > static_cast<std::size_t>(online::kMaxNameChars)) std::abort();
        if (!m->room.empty() && !online::IsRoomCode(m->room)) std::abort();
        const std::string again = online::WriteClientMessage(*m);
        auto back = online::ReadClientMessage(again, reason, why);
        if (!back || back->type != m->type || back->seq != m->seq || back->room != m->room || back->piece != m->piece ||
            back->emote != m->emote || back->name != m->name || back->settings.seats != m->settings.seats ||
            back->settings.rules != m->settings.rules || back->hasLink != m->hasLink || back->link != m->link ||
            back->commitment != m->commitment || back->chainEnd != m->chainEnd || back->diceSecret != m->diceSecret)
            std::abort();
    }
    std::string serverWhy;
    if (auto s = online::ReadServerMessage(text, serverWhy)) {
        std::string eventWhy;
        if (auto e = online::EventFromJson(s->body, eventWhy)) {
            if (e->movable.size() > 4 || e->order.size() > 4 || e->captured.size() > 16 || e->keySeats.size() > 4) std::abort();
            // The dice's values read as 64 hexadecimal digits or not at all.
            for (const std::string* h : {&e->commitment, &e->chainEnd, &e->diceSecret, &e->key, &e->link, &e->seed})
                if (!h->empty() && h->size() != 64) std::abort();
            // An event written out keeps the room's house rules when it reads back. (The reader takes
            // events with members left out that the server never sends, so not every one reads back.)
            auto back = online::EventFromJson(online::EventToJson(*e, "K7MX2P"), eventWhy);
            if (back && back->settings.rules != e->settings.rules) std::abort();
        }
    }
    return 0;
}
