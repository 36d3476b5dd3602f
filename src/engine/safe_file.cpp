/*
 * Replaces a file as a whole or leaves the old one alone. The constructor prepares the folder,
 * checks the target and opens a randomly named temporary file beside it; Write collects bytes, and
 * Commit flushes, syncs and renames that file over the target. The first failure is remembered and
 * blocks the later steps, and whatever was not committed is removed by Abandon, at the latest in
 * the destructor. A separate sweep deletes temporary files that an interrupted run left behind,
 * recognising them by name.
 */
#include "engine/safe_file.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "engine/log.hpp"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTempMark = ".ludo-tmp-";
constexpr size_t kRandomDigits = 16;
constexpr size_t kBufferSize = 64 * 1024;

// An err of 0 stands for a write that took no bytes yet reported no error.
std::string Reason(int err) { return err != 0 ? std::strerror(err) : "the write stopped short"; }

// 64 random bits as hex digits, from the kernel's generator.
std::string RandomDigits() {
    unsigned char bytes[kRandomDigits / 2];
    size_t got = 0;
    // getrandom may be interrupted or return fewer bytes than asked, so the loop continues from
    // what it already has.
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    if (got < sizeof bytes) {
        // No kernel generator: the exclusive create still refuses any planted file, so a weaker
        // name only costs retries.
        const auto t = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
        for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>((t >> (8 * (i % 8))) ^ (::getpid() + i));
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s;
    for (unsigned char b : bytes) {
        // High half first, so byte 0xa7 becomes "a7"; 8 bytes give the 16 digits that
        // IsOurTemporaryName expects.
        s += kHex[b >> 4];
        s += kHex[b & 15];
    }
    return s;
}

// Creates the missing folders of `dir`, private to the user. Empty on success, else the reason.
std::string MakeFolders(const fs::path& dir) {
    if (dir.empty()) return {};
    struct stat st {};
    // stat follows links, so a link to a folder is accepted here; only the target itself is
    // checked with lstat.
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? std::string() : Reason(ENOTDIR);
    if (errno != ENOENT) return Reason(errno);
    // Parents are made first. The recursion ends at an existing folder, at an empty relative path,
    // or at the root, which is its own parent.
    if (dir.has_parent_path() && dir.parent_path() != dir)
        if (auto why = MakeFolders(dir.parent_path()); !why.empty()) return why;
    // EEXIST is no failure: another process may have made the folder since the stat above.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return Reason(errno);
    return {};
}

// Why `target` may not be replaced, or empty when it is a plain file or absent.
std::string RefusalOfTarget(const fs::path& target) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT ? std::string() : Reason(errno);
    if (S_ISREG(st.st_mode)) return {};
    if (S_ISLNK(st.st_mode)) return "it is a link, and links are never followed or replaced";
    if (S_ISDIR(st.st_mode)) return Reason(EISDIR);
    return "it is not a regular file";
}

}  // namespace

SafeFileWriter::SafeFileWriter(fs::path target, mode_t mode) : target_(std::move(target)) {
    if (target_.empty() || !target_.has_filename()) {
        Fail("write", "no file name");
        return;
    }
    if (auto why = MakeFolders(target_.parent_path()); !why.empty()) {
        Fail("create the folder of", why);
        return;
    }
    if (auto why = RefusalOfTarget(target_); !why.empty()) {
        Fail("replace", why);
        return;
    }
    // The temporary file sits in the target's own folder, because rename can only replace a file
    // within one file system. For "a.json" the name is ".a.json.ludo-tmp-" and 16 digits.
    const std::string base = "." + target_.filename().string() + std::string(kTempMark);
    for (int attempt = 0; attempt < 8; ++attempt) {
        temp_ = target_.parent_path() / (base + RandomDigits());
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        // Only a name already taken is worth another try; other errors would come back with a new
        // name too.
        if (fd_ >= 0 || errno != EEXIST) break;
    }
    if (fd_ < 0) {
        const int err = errno;
        // No file was created under this name, so it is forgotten; otherwise Abandon would unlink
        // something this writer does not own.
        temp_.clear();
        Fail("write", err);
    }
}

SafeFileWriter::~SafeFileWriter() { Abandon(); }

void SafeFileWriter::Fail(const std::string& what, int err) { Fail(what, Reason(err)); }

void SafeFileWriter::Fail(const std::string& what, const std::string& reason) {
    // The first failure is the real reason; later ones are mostly its consequences and must not
    // overwrite it.
    if (!error_.empty()) return;
    error_ = "Could not " + what + " " + target_.string() + ": " + reason;
    // Names the folder instead of the file, so the same failure on several files of one folder
    // gives the same text.
    cause_ = "Could not " + what + " files in " + target_.parent_path().string() + ": " + reason;
}

bool SafeFileWriter::Write(std::string_view bytes) {
    if (!Ok() || committed_ || fd_ < 0) return false;
    buffer_.append(bytes);
    // True means only that the bytes were accepted: below 64 KiB they stay in memory, and a disk
    // error may first show up in Commit.
    return buffer_.size() < kBufferSize || Flush();
}

bool SafeFileWriter::Flush() {
    size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Fail("write", n < 0 ? errno : 0);
            buffer_.clear();
            return false;
        }
        // write may take only part of the data, so the next round starts after the bytes already
        // written.
        done += static_cast<size_t>(n);
    }
    buffer_.clear();
    return true;
}

bool SafeFileWriter::Commit() {
    if (committed_) return true;
    if (!Ok() || fd_ < 0) {
        Abandon();
        return false;
    }
    if (!Flush()) {
        Abandon();
        return false;
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (::fsync(fd_) != 0) Fail("write", errno);
    const int fd = fd_;
    // Cleared before the close, so that Abandon cannot close the same descriptor twice, even when
    // close reports an error.
    fd_ = -1;
    if (::close(fd) != 0 && Ok()) Fail("write", errno);
    // The target may have changed while a long output was written.
    if (Ok())
        if (auto why = RefusalOfTarget(target_); !why.empty()) Fail("replace", why);
    if (Ok() && ::rename(temp_.c_str(), target_.c_str()) != 0) Fail("replace", errno);
    if (!Ok()) {
        Abandon();
        return false;
    }
    // The temporary name no longer exists after the rename, so the destructor's Abandon has
    // nothing to unlink.
    temp_.clear();
    committed_ = true;
    // The rename is durable only once the folder is synced. A file system that cannot sync a
    // folder still has the new file in place, so that is not a failure.
    const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// May be called repeatedly: the descriptor and the name are reset once handled, so a second call
// does nothing.
void SafeFileWriter::Abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    buffer_.clear();
}

bool WriteFileAtomically(const fs::path& file, std::string_view data, std::string* error, mode_t mode) {
    SafeFileWriter out(file, mode);
    // The result can be ignored, since a failure here is recorded and makes Commit return false.
    out.Write(data);
    if (out.Commit()) return true;
    if (error)
        *error = out.Error();
    else
        LogOnce(out.Cause(), out.Error());
    return false;
}

bool IsOurTemporaryName(const std::string& name) {
    // The last mark counts, as the target's own name may contain one. A mark position below 2
    // would leave no target name after the leading dot.
    const size_t mark = name.rfind(kTempMark);
    if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || mark < 2) return false;
    const std::string_view digits = std::string_view(name).substr(mark + kTempMark.size());
    return digits.size() == kRandomDigits &&
           digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

int RemoveStaleTemporaryFiles(const fs::path& folder, double minAgeSeconds) {
    std::error_code ec;
    int removed = 0;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (!IsOurTemporaryName(p.filename().string())) continue;
        const fs::file_status st = fs::symlink_status(p, ec);
        // An error on one entry only skips it: increment sets ec afresh before the loop tests it.
        if (ec || !(fs::is_regular_file(st) || fs::is_symlink(st))) continue;
        // A link with our name was planted, not left by us: it goes at once (unlink removes the
        // link itself, never what it points to).
        if (!fs::is_symlink(st)) {
            const auto age = std::chrono::duration<double>(now - fs::last_write_time(p, ec)).count();
            // A young file may belong to a writer still at work, so with a minimum of 60 seconds
            // one written 10 seconds ago stays.
            if (ec || age < minAgeSeconds) continue;
        }
        if (::unlink(p.c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace engine
