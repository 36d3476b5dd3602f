/*
 * Splits a URL's text into scheme, host, port and path, and puts the parts together again for
 * connecting and requesting. Parse refuses what it cannot use with a reason, and the other methods
 * build on the form it leaves: a lower-case scheme, a host without brackets, a port that is set
 * and a path that starts with '/'.
 */
#include "online/clients/url.hpp"

#include <algorithm>
#include <cctype>

namespace ludo::clients {

std::string Url::Origin() const {
    const bool ipv6 = host.find(':') != std::string::npos;
    return scheme + "://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

bool Url::Loopback() const {
    if (host == "localhost" || host == "::1") return true;
    // "127." followed by three numbers of at most three digits: not a name such as 127.example.
    if (host.rfind("127.", 0) != 0) return false;
    int parts = 1, digits = 0;
    for (std::size_t i = 4; i < host.size(); ++i) {
        if (host[i] == '.') {
            if (digits == 0) return false;
            ++parts;
            digits = 0;
        } else if (std::isdigit(static_cast<unsigned char>(host[i])) && digits < 3) {
            ++digits;
        } else {
            return false;
        }
    }
    return parts == 3 && digits > 0;
}

// The query is set aside so that the tail lands before it: "/db/?a=1" with ".json" gives
// "/db/.json?a=1".
std::string Url::PathWith(const std::string& tail) const {
    std::string base = path;
    std::string query;
    if (const auto q = base.find('?'); q != std::string::npos) {
        query = base.substr(q);
        base.erase(q);
    }
    while (!base.empty() && base.back() == '/') base.pop_back();
    std::string t = tail;
    if (!t.empty() && t.front() != '/') t.insert(t.begin(), '/');
    std::string out = base + t + query;
    return out.empty() ? "/" : out;
}

std::optional<Url> Url::Parse(const std::string& text, std::string* why) {
    auto fail = [&](const std::string& reason) -> std::optional<Url> {
        if (why) *why = reason;
        return std::nullopt;
    };
    const auto sep = text.find("://");
    if (sep == std::string::npos) return fail("not a URL (no scheme): " + text);
    Url u;
    u.scheme = text.substr(0, sep);
    std::transform(u.scheme.begin(), u.scheme.end(), u.scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (u.scheme != "http" && u.scheme != "https") return fail("only http and https URLs are used, not " + text);
    std::string rest = text.substr(sep + 3);
    const auto slash = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, slash);
    u.path = slash == std::string::npos ? "/" : rest.substr(slash);
    if (const auto hash = u.path.find('#'); hash != std::string::npos) u.path.erase(hash);
    if (u.path.empty() || u.path.front() != '/') u.path.insert(u.path.begin(), '/');
    // Unlike its neighbours this message leaves out the text, so a password in front of the '@' is
    // not repeated in it.
    if (authority.find('@') != std::string::npos) return fail("a URL with a user name is not used: give it without");
    // A space or line break in the path would split the HTTP request line. Unsigned characters
    // keep bytes above 0x7f from comparing as negative and being refused.
    for (unsigned char c : text)
        if (c <= ' ' || c == 0x7f) return fail("a URL with spaces or control characters: " + text);
    u.port = u.Https() ? 443 : 80;
    std::string portText;
    bool hasPort = false;
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos) return fail("a malformed host in " + text);
        u.host = authority.substr(1, close - 1);
        const std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return fail("a malformed host in " + text);
            portText = after.substr(1);
            hasPort = true;
        }
    } else {
        // An IPv6 address without brackets is cut at its first colon and fails later: "fe80::1"
        // leaves ":1" as the port, which is not all digits.
        const auto colon = authority.find(':');
        u.host = authority.substr(0, colon);
        if (colon != std::string::npos) {
            portText = authority.substr(colon + 1);
            hasPort = true;
        }
    }
    // Also covers an empty authority, which makes the front() call below valid.
    if (u.host.empty()) return fail("a URL without a host: " + text);
    // Brackets hold an IPv6 address, and only there may a host have a ':' (or a bracket at all).
    const bool bracketed = authority.front() == '[';
    if (bracketed ? u.host.find(':') == std::string::npos ||
                        !std::all_of(u.host.begin(), u.host.end(),
                                     [](unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; })
                  : u.host.find_first_of("[]") != std::string::npos)
        return fail("a malformed host in " + text);
    if (hasPort) {
        // A colon with nothing after it is refused rather than read as the default port. At most
        // five digits reach std::stoi, so it cannot overflow, and 99999 is left to the range
        // check.
        if (portText.empty() || portText.size() > 5 ||
            !std::all_of(portText.begin(), portText.end(), [](unsigned char c) { return std::isdigit(c); }))
            return fail("a malformed port in " + text);
        u.port = std::stoi(portText);
        if (u.port < 1 || u.port > 65535) return fail("a port out of range in " + text);
    }
    return u;
}

}  // namespace ludo::clients
