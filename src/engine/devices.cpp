/*
 * Sorts links into web links, store links and the rest, and implements the headless devices that
 * note a link or a copied text instead of acting on it. OpenStorePage takes a store link itself
 * and hands any other string to Open, which accepts web links only, so a string that is neither
 * ends in Open's log line and false.
 */
#include "engine/devices.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "engine/log.hpp"

namespace engine {

int RecordingAudio::CountOf(const std::string& clip) const {
    return static_cast<int>(std::count_if(played.begin(), played.end(), [&](const Played& p) { return p.clip == clip; }));
}

bool ILinkOpener::IsWebLink(const std::string& url) {
    // The scheme is case-insensitive; a host must follow it.
    auto starts = [&](std::string_view p) {
        if (url.size() < p.size()) return false;
        for (size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
        return true;
    };
    const size_t hostAt = starts("https://") ? 8 : starts("http://") ? 7 : 0;
    if (hostAt == 0 || hostAt >= url.size() || url[hostAt] == '/') return false;
    // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
    // control characters.
    return std::none_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7F; });
}

bool ILinkOpener::IsStoreLink(const std::string& url) {
    constexpr std::string_view scheme = "appstream://";
    // Refuses the bare scheme, because all_of is true for an empty range. Unlike IsWebLink, this
    // comparison is case-sensitive.
    if (url.size() <= scheme.size() || url.compare(0, scheme.size(), scheme) != 0) return false;
    return std::all_of(url.begin() + static_cast<long>(scheme.size()), url.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
    });
}

bool RecordingLinks::OpenStorePage(const std::string& url) {
    if (!IsStoreLink(url)) return Open(url);
    opened.push_back(url);
    return true;
}

bool LoggingLinks::OpenStorePage(const std::string& url) {
    if (!IsStoreLink(url)) return Open(url);
    Log("Link not opened in a headless or scripted run: " + url);
    return true;
}

bool RecordingLinks::Open(const std::string& url) {
    if (!IsWebLink(url)) {
        Log("Refused to open a link that is not http or https: " + Printable(url));
        return false;
    }
    opened.push_back(url);
    return true;
}

bool LoggingLinks::Open(const std::string& url) {
    if (!IsWebLink(url)) {
        Log("Refused to open a link that is not http or https: " + Printable(url));
        return false;
    }
    Log("Link not opened in a headless or scripted run: " + url);
    return true;
}

}  // namespace engine

namespace engine {

bool RecordingClipboard::SetText(const std::string& t) {
    text = t;
    if (log) Log("Copied to the clipboard: " + Printable(t));
    return true;
}

}  // namespace engine
