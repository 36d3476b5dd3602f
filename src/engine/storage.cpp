/*
 * Reads and writes files by plain name inside one folder, and works out which folders the game
 * should use. FolderStorage checks the name and that its folder is not empty before touching a
 * file; an empty folder path means there is no storage, so reads return nothing and writes fail.
 * The lock behind SoleUser is taken when first asked for, not on construction, and is held until
 * the destructor closes it.
 */
#include "engine/storage.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/log.hpp"
#include "engine/safe_file.hpp"

namespace engine {

namespace fs = std::filesystem;

std::optional<std::string> ReadWholeFile(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;  // a folder opens but never reads
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    // An empty file sets the fail bit on ss, not the bad bit on in, so it comes back as an empty
    // string rather than as nothing.
    if (in.bad()) return std::nullopt;
    return ss.str();
}

FolderStorage::FolderStorage(fs::path folder) : folder_(std::move(folder)) {
    if (!folder_.empty()) RemoveStaleTemporaryFiles(folder_);
}

FolderStorage::~FolderStorage() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

bool FolderStorage::SoleUser() const {
    if (soleUser_) return *soleUser_;
    // The answer is stored before any attempt, so each early return below counts as sole user. It
    // is worked out once: a copy that was refused the lock keeps answering false even after the
    // other copy ends.
    soleUser_ = true;
    if (folder_.empty()) return true;
    std::error_code ec;
    // Only a newly created folder has its permissions narrowed; an existing one keeps its own.
    if (fs::create_directories(folder_, ec)) fs::permissions(folder_, fs::perms::owner_all, ec);
    // O_CLOEXEC keeps the descriptor out of programs started from here, which could otherwise hold
    // the lock after this copy ends. O_NOFOLLOW refuses a symbolic link in place of the lock file.
    const int fd = ::open((folder_ / kLockFileName).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lockFd_ = fd;
    } else {
        // Only EWOULDBLOCK means another holder; other failures count as sole use. errno is read
        // before close, which may change it.
        soleUser_ = errno != EWOULDBLOCK;
        ::close(fd);
    }
    return *soleUser_;
}

// With no slash allowed, the joined path stays directly inside the folder. The ranges are spelled
// out so the locale cannot widen them.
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
    // A variable that is set but empty is treated like one that is unset.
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
    // sysconf may give no limit, hence the fallback of 16384 bytes. The loop doubles the buffer
    // while the entry does not fit, up to 1 MiB.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_dir) return {};
    // pw_dir points into the local buffer, so it is copied into a path before returning.
    fs::path dir = found->pw_dir;
    return dir.is_absolute() ? dir : fs::path();
}

}  // namespace engine
