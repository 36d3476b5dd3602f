#include "engine/devices.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <limits>
#include <cstdlib>
#include <string_view>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/json.hpp"
#include "engine/log.hpp"

namespace engine {

namespace fs = std::filesystem;

int RecordingAudio::CountOf(const std::string& clip) const {
    return static_cast<int>(std::count_if(played.begin(), played.end(), [&](const Played& p) { return p.clip == clip; }));
}

int MemoryPrefs::GetInt(const std::string& key, int fallback) const {
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
}

std::optional<std::string> ReadWholeFile(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;  // a folder opens but never reads
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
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
    if (leaveFile_) return;
    // The file one entry a line, unless that takes more room than what was read and a line for each
    // of the game's own entries: then all on one line, which never does (each kept value is written
    // as it was read, and no key takes more room than it did).
    std::uintmax_t room = readBytes_ + 4;
    for (const std::string& k : ownKeys_) room += KeyText(k).size() + 6 + std::to_string(contents_.values[k]).size();
    std::string text = Text(contents_);
    if (text.size() > room) text = Text(contents_, true);
    WriteFileAtomically(file_, text, nullptr, SafeFileWriter::kPrivate);
}

FolderStorage::FolderStorage(fs::path folder) : folder_(std::move(folder)) {
    if (!folder_.empty()) RemoveStaleTemporaryFiles(folder_);
}

FolderStorage::~FolderStorage() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

bool FolderStorage::SoleUser() const {
    if (soleUser_) return *soleUser_;
    soleUser_ = true;
    if (folder_.empty()) return true;
    std::error_code ec;
    if (fs::create_directories(folder_, ec)) fs::permissions(folder_, fs::perms::owner_all, ec);
    const int fd = ::open((folder_ / kLockFileName).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lockFd_ = fd;
    } else {
        soleUser_ = errno != EWOULDBLOCK;
        ::close(fd);
    }
    return *soleUser_;
}

bool FolderStorage::IsSafeName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 200) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

bool FolderStorage::Exists(const std::string& name) const {
    std::error_code ec;
    return IsSafeName(name) && !folder_.empty() && fs::is_regular_file(folder_ / name, ec);
}

std::optional<std::string> FolderStorage::Read(const std::string& name) const {
    if (!IsSafeName(name) || folder_.empty()) return std::nullopt;
    return ReadWholeFile(folder_ / name);
}

bool FolderStorage::Write(const std::string& name, const std::string& data) {
    if (!IsSafeName(name)) {
        Log("Refused to write a file with an unsafe name");
        return false;
    }
    if (folder_.empty()) {
        Log("Could not write " + name + ": there is no private folder (no home folder was found)");
        return false;
    }
    return WriteFileAtomically(folder_ / name, data, nullptr, SafeFileWriter::kPrivate);
}

AppPaths AppPaths::FromEnvironment() {
    auto env = [](const char* k) -> std::string {
        const char* v = std::getenv(k);
        return v ? v : "";
    };
    AppPaths p;
    if (auto home = env("LUDO_HOME"); !home.empty()) {
        p.configDir = fs::path(home) / "config";
        p.dataDir = fs::path(home) / "data";
        return p;
    }
    // A relative or empty HOME is no home: it would put the files wherever the game was started.
    const fs::path home = env("HOME");
    const fs::path userHome = home.is_absolute() ? home : AccountHome();
    if (userHome.empty()) return p;
    // A relative XDG folder is invalid and ignored, as XDG asks.
    auto xdg = [&](const char* key, const fs::path& fallback) {
        const fs::path v = env(key);
        return v.is_absolute() ? v : fallback;
    };
    p.configDir = xdg("XDG_CONFIG_HOME", userHome / ".config") / "ludo";
    p.dataDir = xdg("XDG_DATA_HOME", userHome / ".local" / "share") / "ludo";
    return p;
}

fs::path AppPaths::AccountHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_dir) return {};
    fs::path dir = found->pw_dir;
    return dir.is_absolute() ? dir : fs::path();
}

std::optional<std::string> FolderResources::Text(const std::string& name) const {
    // Resource names are fixed by the game; still, never leave the resource folder.
    if (name.find("..") != std::string::npos || name.empty() || name.front() == '/') return std::nullopt;
    return ReadWholeFile(root_ / (name + ".json"));
}

bool FolderResources::HoldsGameData(const fs::path& folder) {
    std::error_code ec;
    return fs::is_directory(folder / "PositionsData", ec) && fs::is_directory(folder / "assets", ec);
}

std::optional<fs::path> FolderResources::FindDataRoot(const fs::path& executable, std::string& error) {
    error.clear();
    if (const char* v = std::getenv("LUDO_DATA_DIR"); v && *v) {
        if (HoldsGameData(v)) return fs::path(v);
        error = std::string("LUDO_DATA_DIR is ") + v + ", which holds no PositionsData/ and assets/";
        return std::nullopt;
    }
    std::error_code ec;
    // The real file, so that a link to the executable (or a moved prefix) still finds its own data.
    const fs::path program = fs::weakly_canonical(executable, ec);
    const fs::path dir = program.parent_path();
    // LUDO_INSTALLED_DATA: the data folder as seen from the installed executable's folder.
    const fs::path installed = (dir / LUDO_INSTALLED_DATA).lexically_normal();
    for (const fs::path& c : {dir, installed})
        if (HoldsGameData(c)) return c;
    error = "the game's data (PositionsData/ and assets/) is neither in " + installed.string() + " nor beside " +
            program.string() + "; LUDO_DATA_DIR can name its folder";
    return std::nullopt;
}

fs::path FolderResources::FindRoot(const fs::path& executable) {
    std::string error;
    if (auto found = FindDataRoot(executable, error)) return *found;
    std::error_code ec;
    return fs::weakly_canonical(executable, ec).parent_path();
}

std::optional<std::string> MemoryResources::Text(const std::string& name) const {
    auto it = texts.find(name);
    if (it == texts.end()) return std::nullopt;
    return it->second;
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
    return std::none_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7F; });
}

bool ILinkOpener::IsStoreLink(const std::string& url) {
    constexpr std::string_view scheme = "appstream://";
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

namespace {
std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void SeededRandom::Seed(std::uint64_t seed) {
    std::uint64_t x = seed;
    const std::uint64_t a = SplitMix(x), b = SplitMix(x);
    s_[0] = static_cast<std::uint32_t>(a), s_[1] = static_cast<std::uint32_t>(a >> 32);
    s_[2] = static_cast<std::uint32_t>(b), s_[3] = static_cast<std::uint32_t>(b >> 32);
}

std::uint32_t SeededRandom::Next() {
    const std::uint32_t result = Rotl(s_[0] + s_[3], 7) + s_[0];
    const std::uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

int SeededRandom::Uniform(int lo, int hi) {
    if (hi <= lo) return lo;
    const std::uint64_t range = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;
    // Lemire's multiply-and-reject: unbiased for every range.
    std::uint64_t m = static_cast<std::uint64_t>(Next()) * range;
    auto low = static_cast<std::uint32_t>(m);
    if (low < range) {
        const auto threshold = static_cast<std::uint32_t>((0x100000000ull - range) % range);
        while (low < threshold) {
            m = static_cast<std::uint64_t>(Next()) * range;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(m >> 32));
}

int ScriptedRandom::Uniform(int lo, int hi) {
    ++draws;
    if (queue.empty()) return fallback_.Uniform(lo, hi);
    const int v = queue.front();
    queue.pop_front();
    return std::clamp(v, lo, hi);
}

void MainThreadQueue::Post(std::function<void()> fn) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(fn));
        posted_.store(true, std::memory_order_release);
    }
    if (wake_) wake_();
}

int MainThreadQueue::Drain() {
    if (!posted_.load(std::memory_order_acquire)) return 0;
    std::vector<std::function<void()>> jobs;
    {
        std::lock_guard lock(mutex_);
        jobs.swap(jobs_);
        posted_.store(false, std::memory_order_relaxed);
    }
    for (auto& j : jobs) j();
    return static_cast<int>(jobs.size());
}

bool MainThreadQueue::Empty() const {
    std::lock_guard lock(mutex_);
    return jobs_.empty();
}

}  // namespace engine

namespace engine {

bool RecordingClipboard::SetText(const std::string& t) {
    text = t;
    if (log) Log("Copied to the clipboard: " + Printable(t));
    return true;
}

}  // namespace engine
