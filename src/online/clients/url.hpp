#pragma once
// The URLs of the http forms: http or https, a host, an optional port and a path.
#include <optional>
#include <string>

namespace ludo::clients {

struct Url {
    std::string scheme;  // "http" or "https"
    std::string host;
    int port = 0;        // the scheme's port when none was given
    std::string path;    // from the first '/', with any query; "/" when empty

    // "scheme://host:port", what a connection is opened to.
    std::string Origin() const;
    bool Https() const { return scheme == "https"; }
    // 127.0.0.0/8 written as four numbers, ::1 or localhost.
    bool Loopback() const;
    // Whether a link that came from the database or a message may be fetched: https anywhere,
    // plain http only to this machine.
    bool Fetchable() const { return Https() || Loopback(); }
    // The path with `tail` added, one '/' between them ("/db" + "/.json").
    std::string PathWith(const std::string& tail) const;

    // Nothing (and `why`) unless it is an http or https URL with a host and no user name.
    static std::optional<Url> Parse(const std::string& text, std::string* why);
};

}  // namespace ludo::clients
