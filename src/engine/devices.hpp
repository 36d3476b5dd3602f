#pragma once
// The device interfaces the game uses, with headless implementations for tests and simulation.
// The SDL2 forms live in src/platform/.
#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/safe_file.hpp"

namespace engine {

// A sound clip, named; the audio device maps names to loaded samples.
struct AudioClip {
    std::string name;
    friend bool operator==(const AudioClip&, const AudioClip&) = default;
};

class IAudio {
public:
    virtual ~IAudio() = default;
    // Plays the clip once, overlapping whatever is playing.
    virtual void PlayOneShot(const AudioClip& clip) = 0;
    // The app-wide volume, 0 to 1; applies to every sound.
    virtual void SetGlobalVolume(float volume) = 0;
    virtual float GlobalVolume() const = 0;
};

// Records what was played and at which volume.
class RecordingAudio : public IAudio {
public:
    struct Played {
        std::string clip;
        float volume;
    };
    void PlayOneShot(const AudioClip& clip) override { played.push_back({clip.name, volume_}); }
    void SetGlobalVolume(float volume) override { volume_ = volume; }
    float GlobalVolume() const override { return volume_; }
    int CountOf(const std::string& clip) const;
    std::vector<Played> played;

private:
    float volume_ = 1;
};

// Integer preferences, persisted by the file form.
class IPrefs {
public:
    virtual ~IPrefs() = default;
    virtual bool HasKey(const std::string& key) const = 0;
    virtual int GetInt(const std::string& key, int fallback) const = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
};

class MemoryPrefs : public IPrefs {
public:
    bool HasKey(const std::string& key) const override { return values.count(key) != 0; }
    int GetInt(const std::string& key, int fallback) const override;
    void SetInt(const std::string& key, int value) override { values[key] = value; }
    std::map<std::string, int> values;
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
};

// The whole content of a regular file, or nothing when it is missing, unreadable or not a file.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

// Files in the app's private storage folder, by plain file name.
class IStorage {
public:
    virtual ~IStorage() = default;
    virtual bool Exists(const std::string& name) const = 0;
    virtual std::optional<std::string> Read(const std::string& name) const = 0;
    virtual bool Write(const std::string& name, const std::string& data) = 0;  // atomic replace
    virtual std::filesystem::path Folder() const = 0;
    // False when another running copy of the game uses the same folder (and came first): then this
    // copy leaves alone what only one may write, the saved game.
    virtual bool SoleUser() const { return true; }
};

// Files in one folder, written through the safe writer and private to the user. Our temporary files
// left there by a killed run are removed when the storage opens.
class FolderStorage : public IStorage {
public:
    explicit FolderStorage(std::filesystem::path folder);
    bool Exists(const std::string& name) const override;
    std::optional<std::string> Read(const std::string& name) const override;
    bool Write(const std::string& name, const std::string& data) override;
    std::filesystem::path Folder() const override { return folder_; }
    // The first copy to ask holds a lock on "ludo.lock" in the folder for as long as its storage
    // lives; the system lets it go when the copy ends, however it ends. A folder that cannot hold
    // the lock file counts as this copy's own (nothing can be saved there anyway).
    bool SoleUser() const override;
    ~FolderStorage() override;
    FolderStorage(const FolderStorage&) = delete;
    FolderStorage& operator=(const FolderStorage&) = delete;
    static constexpr const char* kLockFileName = "ludo.lock";

    // True for a plain file name of letters, digits, '.', '_' and '-' (no folders, not "." or "..").
    static bool IsSafeName(const std::string& name);

private:
    std::filesystem::path folder_;
    mutable int lockFd_ = -1;
    mutable std::optional<bool> soleUser_;
};

// Where preferences and private data live: $LUDO_HOME/{config,data} when LUDO_HOME is set,
// else $XDG_CONFIG_HOME/ludo and $XDG_DATA_HOME/ludo (with the XDG defaults under the home folder:
// $HOME, or the account's home from the password database when HOME is unset or not absolute;
// never a shared folder). Both are empty when no home folder can be found.
struct AppPaths {
    std::filesystem::path configDir;
    std::filesystem::path dataDir;
    static AppPaths FromEnvironment();
    // The account's home folder from the password database, or empty.
    static std::filesystem::path AccountHome();
};

// Text resources by name, e.g. "PositionsData/01" is the file PositionsData/01.json under the root.
class IResources {
public:
    virtual ~IResources() = default;
    virtual std::optional<std::string> Text(const std::string& name) const = 0;
};

class FolderResources : public IResources {
public:
    explicit FolderResources(std::filesystem::path root) : root_(std::move(root)) {}
    std::optional<std::string> Text(const std::string& name) const override;
    const std::filesystem::path& Root() const { return root_; }
    // The game's data folder (it holds PositionsData/ and assets/), looked for in this order:
    // $LUDO_DATA_DIR when set (and then nowhere else); beside the executable (a build folder);
    // `installedData` taken from the executable's folder (an installed prefix: ../share/ludo from
    // bin/). Nothing, and `error` saying where it looked, when none holds the data.
    static std::optional<std::filesystem::path> FindDataRoot(const std::filesystem::path& executable,
                                                             std::string& error);
    // FindDataRoot, or the executable's folder when the data is nowhere (callers that must not go on
    // without it ask FindDataRoot first).
    static std::filesystem::path FindRoot(const std::filesystem::path& executable);
    // Whether `folder` holds the game's data.
    static bool HoldsGameData(const std::filesystem::path& folder);

private:
    std::filesystem::path root_;
};

class MemoryResources : public IResources {
public:
    std::optional<std::string> Text(const std::string& name) const override;
    std::map<std::string, std::string> texts;
};

// Opening a link in the system browser.
class ILinkOpener {
public:
    virtual ~ILinkOpener() = default;
    // Only http and https links are opened; anything else is refused with a log line.
    virtual bool Open(const std::string& url) = 0;
    // The game's own page in the software centre, "appstream://" and the desktop entry's id: a
    // setting of the build, never a link from outside. A web link is opened as Open opens it.
    virtual bool OpenStorePage(const std::string& url) = 0;
    static bool IsWebLink(const std::string& url);
    // "appstream://" followed by a desktop entry's id (letters, digits, '.', '_' and '-').
    static bool IsStoreLink(const std::string& url);
};

class RecordingLinks : public ILinkOpener {
public:
    bool Open(const std::string& url) override;
    bool OpenStorePage(const std::string& url) override;
    std::vector<std::string> opened;
};

// For headless and scripted runs, where nobody is there to read a browser tab: a link is logged
// ("Link not opened in a headless or scripted run: URL") instead of opened.
class LoggingLinks : public ILinkOpener {
public:
    bool Open(const std::string& url) override;
    bool OpenStorePage(const std::string& url) override;
};

// The system's clipboard: text the player pastes elsewhere.
class IClipboard {
public:
    virtual ~IClipboard() = default;
    virtual bool SetText(const std::string& text) = 0;
};

// Keeps the last text (tests, headless and scripted runs, which also log it).
class RecordingClipboard : public IClipboard {
public:
    bool SetText(const std::string& text) override;
    std::string text;
    bool log = false;
};

// Uniform random integers.
class IRandom {
public:
    virtual ~IRandom() = default;
    // A uniformly random integer from lo to hi, both included.
    virtual int Uniform(int lo, int hi) = 0;
};

// A fast seedable generator (xoshiro128++) with an unbiased range reduction.
class SeededRandom : public IRandom {
public:
    explicit SeededRandom(std::uint64_t seed = 1) { Seed(seed); }
    void Seed(std::uint64_t seed);
    int Uniform(int lo, int hi) override;
    // The four words of the generator's state (for generators kept elsewhere, such as vector lanes).
    void Words(std::uint32_t out[4]) const {
        for (int i = 0; i < 4; ++i) out[i] = s_[i];
    }

private:
    std::uint32_t Next();
    std::uint32_t s_[4];
};

// Hands out queued values; when the queue is empty it falls back to a seeded generator.
// A queued value outside the asked range is clamped into it.
class ScriptedRandom : public IRandom {
public:
    explicit ScriptedRandom(std::uint64_t fallbackSeed = 1) : fallback_(fallbackSeed) {}
    void Push(std::initializer_list<int> values) { queue.insert(queue.end(), values); }
    int Uniform(int lo, int hi) override;
    std::deque<int> queue;
    int draws = 0;

private:
    SeededRandom fallback_;
};

// Work posted from other threads, run on the main thread once per frame.
class MainThreadQueue {
public:
    void Post(std::function<void()> fn);
    // Runs everything posted so far (jobs posted while draining wait for the next frame).
    int Drain();
    bool Empty() const;
    // Called on the posting thread after each Post, so that a main thread asleep until its next
    // event wakes for the job (the window's loop pushes an event). Set before any worker posts.
    void SetWake(std::function<void()> wake) { wake_ = std::move(wake); }

private:
    std::function<void()> wake_;
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> jobs_;
    std::atomic<bool> posted_{false};  // lets the per-frame drain skip the lock when nothing came
};

// The devices a scene uses. Not owned; the app or the test keeps them alive.
struct Devices {
    IAudio* audio = nullptr;
    IPrefs* prefs = nullptr;
    IStorage* storage = nullptr;
    IResources* resources = nullptr;
    ILinkOpener* links = nullptr;
    IRandom* random = nullptr;
    MainThreadQueue* mainThread = nullptr;
    IClipboard* clipboard = nullptr;
    int screenWidth = 540;   // pixels
    int screenHeight = 960;  // pixels
};

// A complete headless set of devices, for tests and simulation.
struct HeadlessDevices {
    RecordingAudio audio;
    MemoryPrefs prefs;
    MemoryResources noResources;
    RecordingLinks links;
    RecordingClipboard clipboard;
    ScriptedRandom random;
    MainThreadQueue mainThread;
    IStorage* storage = nullptr;
    IResources* resources = &noResources;
    Devices Get() {
        Devices d;
        d.audio = &audio;
        d.prefs = &prefs;
        d.storage = storage;
        d.resources = resources;
        d.links = &links;
        d.random = &random;
        d.mainThread = &mainThread;
        d.clipboard = &clipboard;
        return d;
    }
};

}  // namespace engine
