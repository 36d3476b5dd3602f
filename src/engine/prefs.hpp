#pragma once
// The game's integer preferences, and a few short texts: in memory, or kept in a JSON file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace engine {

// Integer preferences, and a few short texts, persisted by the file form.
class IPrefs {
public:
    virtual ~IPrefs() = default;
    virtual bool HasKey(const std::string& key) const = 0;
    virtual int GetInt(const std::string& key, int fallback) const = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    // A text stored under `key`, or `fallback` when none is (or the value there is no text). The
    // caller bounds and cleans what it reads, as for any text from outside.
    virtual std::string GetText(const std::string& key, const std::string& fallback) const {
        (void)key;
        return fallback;
    }
    virtual void SetText(const std::string& key, const std::string& value) { (void)key, (void)value; }
};

class MemoryPrefs : public IPrefs {
public:
    bool HasKey(const std::string& key) const override { return values.count(key) != 0; }
    int GetInt(const std::string& key, int fallback) const override;
    void SetInt(const std::string& key, int value) override { values[key] = value; }
    std::string GetText(const std::string& key, const std::string& fallback) const override;
    void SetText(const std::string& key, const std::string& value) override { texts[key] = value; }
    std::map<std::string, int> values;
    std::map<std::string, std::string> texts;
};

// Preferences in a JSON file ({"key": int, ...}). A malformed or oversized file gives the defaults
// and one log line; an unreadable one too, and it is then left as it is for the whole run. Keys the
// game does not know, and values that are not integers, are kept as they were written when the file
// is rewritten, if they are small and shallow (others are dropped, with one log line), so that a
// rewrite never takes more room than what was read and the game's own keys. Writes go through the
// safe writer, private to the user.
class FilePrefs : public IPrefs {
public:
    // A preferences file larger than this is not a preferences file: it is ignored, not read.
    static constexpr std::uintmax_t kMaxBytes = 256 * 1024;
    // The largest and deepest value of a key the game does not know that a rewrite keeps.
    static constexpr std::size_t kMaxKeptValueBytes = 4096;
    static constexpr int kMaxKeptValueDepth = 8;
    explicit FilePrefs(std::filesystem::path file);
    bool HasKey(const std::string& key) const override { return contents_.values.count(key) != 0; }
    int GetInt(const std::string& key, int fallback) const override;
    void SetInt(const std::string& key, int value) override;
    // Texts are kept as JSON strings among the entries the integers leave.
    std::string GetText(const std::string& key, const std::string& fallback) const override;
    void SetText(const std::string& key, const std::string& value) override;
    const std::filesystem::path& Path() const { return file_; }

    // What a preferences file holds: the integers the game reads, and every other entry's value as
    // its JSON text stood in the file.
    struct Contents {
        std::map<std::string, int> values;
        std::map<std::string, std::string> others;
        int dropped = 0;  // entries too large or too deep to keep
    };
    // Reads a file's text into `out`; false, with the reason in `error`, when it is no preferences file.
    static bool Parse(std::string_view text, Contents& out, std::string& error);
    // The file's text for `contents`: one entry a line, or all on one line when `compact`.
    static std::string Text(const Contents& contents, bool compact = false);

private:
    std::filesystem::path file_;
    Contents contents_;
    std::uintmax_t readBytes_ = 0;     // the size of the file as read
    std::set<std::string> ownKeys_;    // the keys this run has set
    bool leaveFile_ = false;           // the file could not be read: it is not replaced this run
    void Write();
};

}  // namespace engine
