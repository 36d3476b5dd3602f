// Links and URLs from outside (the database's icon and store links, messages, the settings'
// server URLs): any bytes as one. A link the game would open is a web link with no space or control
// byte; a URL the clients would connect to is http or https with a host, a port and a path, and its
// origin reads back as the same place.
// max_len: 65536 (a link in the largest message)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/devices.hpp"
#include "online/clients/url.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (engine::ILinkOpener::IsWebLink(text)) {
        for (unsigned char c : text)
            if (c <= ' ' || c == 0x7F) std::abort();
    }
    std::string why;
    const auto url = ludo::clients::Url::Parse(text, &why);
    if (!url) {
        if (why.empty()) std::abort();
        return 0;
    }
    if ((url->scheme != "http" && url->scheme != "https") || url->host.empty() || url->port < 1 || url->port > 65535 ||
        url->path.empty() || url->path.front() != '/')
        std::abort();
    const auto again = ludo::clients::Url::Parse(url->Origin(), &why);
    if (!again || again->scheme != url->scheme || again->host != url->host || again->port != url->port) std::abort();
    if (url->PathWith("x").front() != '/') std::abort();
    return 0;
}
