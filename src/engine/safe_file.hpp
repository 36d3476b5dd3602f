#pragma once
// The one way the game writes a file. Every file it writes (preferences, private storage, caches,
// icons, traces, saved games, position files, the local database) goes through here:
//
//   - the bytes go to a new temporary file beside the target, created exclusively (O_CREAT|O_EXCL,
//     O_NOFOLLOW) under a random name, so that nothing planted in the folder is ever opened;
//   - the file is flushed to disk, renamed over the target, and the folder is flushed too, so that a
//     crash leaves either the old file or the new one, never a mix;
//   - a target that is a link, a folder or a device is refused, never followed or replaced;
//   - every failure gives one text naming the file and the system's reason; an incomplete write is
//     a failure, and the temporary file is removed.
//
// WriteFileAtomically() writes a whole string; SafeFileWriter streams long outputs and makes them
// visible only at Commit(). RemoveStaleTemporaryFiles() clears what a killed run left behind.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class SafeFileWriter {
public:
    // Permissions of the new file before the umask: 0666 for ordinary output, 0600 for private data.
    static constexpr mode_t kShared = 0666;
    static constexpr mode_t kPrivate = 0600;

    SafeFileWriter() = default;
    // Opens the temporary file for `target`, creating missing folders (0700). Check Ok() or Error().
    explicit SafeFileWriter(std::filesystem::path target, mode_t mode = kShared);
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;
    // Without a successful Commit() the temporary file is removed and the target stays as it was.
    ~SafeFileWriter();

    // Appends bytes (buffered). After the first failure every call returns false.
    bool Write(std::string_view bytes);
    // Flushes, syncs and renames the file into place, then syncs the folder. False on any failure.
    bool Commit();
    // Drops what was written; the target stays as it was.
    void Abandon();

    bool Ok() const { return error_.empty(); }
    // Why the write failed, e.g. "Could not write /x/prefs.json: No space left on device".
    const std::string& Error() const { return error_; }
    // The failure without the file's name, e.g. "Could not write files in /x: No space left on
    // device": what the files of one folder share when they fail for one reason.
    const std::string& Cause() const { return cause_; }
    const std::filesystem::path& Target() const { return target_; }

private:
    bool Flush();
    void Fail(const std::string& what, int err);
    void Fail(const std::string& what, const std::string& reason);

    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    std::string buffer_;
    std::string error_;
    std::string cause_;
    bool committed_ = false;
};

// Writes `data` as the whole new content of `file`. On failure: false, the old file untouched, and
// the reason in `*error` if given, else in one log line (once a run for each folder and reason).
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view data, std::string* error = nullptr,
                         mode_t mode = SafeFileWriter::kShared);

// True for the names our temporary files take (".NAME.ludo-tmp-XXXXXXXXXXXXXXXX").
bool IsOurTemporaryName(const std::string& fileName);

// Removes our temporary files in `folder` that nobody has written to for `minAgeSeconds` (a write
// still running in another copy of the game is left alone). Returns how many were removed.
int RemoveStaleTemporaryFiles(const std::filesystem::path& folder, double minAgeSeconds = 600);

}  // namespace engine
