#include "engine/prefs.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/json.hpp"
#include "engine/log.hpp"
#include "engine/safe_file.hpp"
#include "engine/storage.hpp"

namespace engine {

namespace fs = std::filesystem;

int MemoryPrefs::GetInt(const std::string& key, int fallback) const {
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
}

std::string MemoryPrefs::GetText(const std::string& key, const std::string& fallback) const {
    auto it = texts.find(key);
    return it == texts.end() ? fallback : it->second;
}

FilePrefs::FilePrefs(fs::path file) : file_(std::move(file)) {
    std::error_code ec;
    if (file_.has_parent_path()) RemoveStaleTemporaryFiles(file_.parent_path());
    const auto status = fs::symlink_status(file_, ec);
    if (!fs::exists(status)) return;  // no file yet: defaults
    const std::string unreadable = "Preferences file " + file_.string() + " is unreadable, using defaults";
    if (!fs::is_regular_file(status)) {
        Log(unreadable + ": " +
            (fs::is_directory(status) ? "it is a folder"
             : fs::is_symlink(status) ? "it is a link, and links are never followed"
                                      : "it is not a regular file"));
        return;
    }
    if (const auto size = fs::file_size(file_, ec); !ec && size > kMaxBytes) {
        Log(unreadable + ": it is " + std::to_string(size) + " bytes, more than preferences ever take");
        return;
    }
    auto text = ReadWholeFile(file_);
    if (!text) {
        // Someone made it so (its mode, its owner): its keys stay as they are, and so does the file.
        const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        const std::string reason = fd < 0 ? std::strerror(errno) : "it could not be read";
        if (fd >= 0) ::close(fd);
        Log(unreadable + " for this run and leaving it as it is: " + reason);
        leaveFile_ = true;
        return;
    }
    std::string error;
    if (!Parse(*text, contents_, error)) {
        Log(unreadable + ": " + error);
        return;
    }
    readBytes_ = text->size();
    if (contents_.dropped > 0)
        Log("Preferences file " + file_.string() + ": " + std::to_string(contents_.dropped) +
            (contents_.dropped == 1 ? " entry the game does not know is" : " entries the game does not know are") +
            " too large or too deep to keep, and left out when the file is next written");
}

namespace {

bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t SkipJsonSpace(std::string_view t, std::size_t i) {
    while (i < t.size() && IsJsonSpace(t[i])) ++i;
    return i;
}

// Past the string that opens at `i`.
std::size_t JsonStringEnd(std::string_view t, std::size_t i) {
    for (++i; i < t.size(); ++i) {
        if (t[i] == '\\') ++i;
        else if (t[i] == '"') return i + 1;
    }
    return t.size();
}

// Past the value that starts at `i`.
std::size_t JsonValueEnd(std::string_view t, std::size_t i) {
    if (i >= t.size()) return i;
    if (t[i] == '"') return JsonStringEnd(t, i);
    if (t[i] == '{' || t[i] == '[') {
        int depth = 0;
        while (i < t.size()) {
            const char c = t[i];
            if (c == '"') {
                i = JsonStringEnd(t, i);
                continue;
            }
            if (c == '{' || c == '[') ++depth;
            else if ((c == '}' || c == ']') && --depth == 0) return i + 1;
            ++i;
        }
        return i;
    }
    while (i < t.size() && t[i] != ',' && t[i] != '}' && t[i] != ']' && !IsJsonSpace(t[i])) ++i;
    return i;
}

// The text of each key and value of the object that `t` (well-formed JSON) holds, in file order.
std::vector<std::pair<std::string_view, std::string_view>> ObjectEntryTexts(std::string_view t) {
    std::vector<std::pair<std::string_view, std::string_view>> out;
    std::size_t i = SkipJsonSpace(t, t.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0);
    if (i >= t.size() || t[i] != '{') return out;
    for (i = SkipJsonSpace(t, i + 1); i < t.size() && t[i] == '"';) {
        const std::size_t keyEnd = JsonStringEnd(t, i);
        const std::string_view key = t.substr(i, keyEnd - i);
        const std::size_t valueAt = SkipJsonSpace(t, SkipJsonSpace(t, keyEnd) + 1);  // past the ':'
        const std::size_t valueEnd = JsonValueEnd(t, valueAt);
        out.emplace_back(key, t.substr(valueAt, valueEnd - valueAt));
        i = SkipJsonSpace(t, valueEnd);
        if (i < t.size() && t[i] == ',') i = SkipJsonSpace(t, i + 1);
    }
    return out;
}

std::string KeyText(const std::string& key) {
    return nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

bool FilePrefs::Parse(std::string_view text, Contents& out, std::string& error) {
    out = Contents{};
    auto parsed = ParseJson(text, &error);
    if (!parsed) return false;
    try {
        const nlohmann::json& j = *parsed;
        if (!j.is_object()) {
            error = "not a JSON object";
            return false;
        }
        // The keys as the library decoded them, with each value's text as the file has it; a key
        // written twice keeps its last value, as the library does.
        std::map<std::string, std::string_view> texts;
        for (const auto& [key, value] : ObjectEntryTexts(text)) texts[ParseJson(key)->get<std::string>()] = value;
        for (auto& [k, v] : j.items()) {
            // An integer beyond int is not one of ours: kept as it stands, like any other value.
            if (v.is_number_integer() && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
                out.values[k] = v.get<int>();
                continue;
            }
            const std::string_view value = texts[k];
            if (value.size() <= kMaxKeptValueBytes &&
                JsonNestingBeyond(value, kMaxKeptValueDepth) == std::string_view::npos)
                out.others[k] = std::string(value);
            else
                ++out.dropped;
        }
        return true;
    } catch (const std::exception& e) {
        out = Contents{};
        error = e.what();
        return false;
    }
}

std::string FilePrefs::Text(const Contents& contents, bool compact) {
    std::map<std::string, std::string> entries = contents.others;
    for (const auto& [k, v] : contents.values) entries[k] = std::to_string(v);
    if (entries.empty()) return "{}\n";
    std::string out = compact ? "{" : "{\n";
    for (const auto& [k, v] : entries) {
        if (out.size() > 2) out += compact ? "," : ",\n";
        out += compact ? KeyText(k) + ":" + v : "  " + KeyText(k) + ": " + v;
    }
    out += compact ? "}\n" : "\n}\n";
    return out;
}

int FilePrefs::GetInt(const std::string& key, int fallback) const {
    auto it = contents_.values.find(key);
    return it == contents_.values.end() ? fallback : it->second;
}

void FilePrefs::SetInt(const std::string& key, int value) {
    contents_.values[key] = value;
    contents_.others.erase(key);
    ownKeys_.insert(key);
    Write();
}

std::string FilePrefs::GetText(const std::string& key, const std::string& fallback) const {
    auto it = contents_.others.find(key);
    if (it == contents_.others.end()) return fallback;
    auto parsed = ParseJson(it->second);
    return parsed && parsed->is_string() ? parsed->get<std::string>() : fallback;
}

void FilePrefs::SetText(const std::string& key, const std::string& value) {
    contents_.values.erase(key);
    contents_.others[key] = nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    ownKeys_.insert(key);
    Write();
}

void FilePrefs::Write() {
    if (leaveFile_) return;
    // The file one entry a line, unless that takes more room than what was read and a line for each
    // of the game's own entries: then all on one line, which never does (each kept value is written
    // as it was read, and no key takes more room than it did).
    std::uintmax_t room = readBytes_ + 4;
    for (const std::string& k : ownKeys_) {
        auto v = contents_.values.find(k);
        auto t = contents_.others.find(k);
        room += KeyText(k).size() + 6 +
                (v != contents_.values.end() ? std::to_string(v->second).size() : t != contents_.others.end() ? t->second.size() : 0);
    }
    std::string text = Text(contents_);
    if (text.size() > room) text = Text(contents_, true);
    WriteFileAtomically(file_, text, nullptr, SafeFileWriter::kPrivate);
}

}  // namespace engine
