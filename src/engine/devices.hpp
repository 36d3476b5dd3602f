#pragma once
// The device interfaces the game uses, with headless implementations for tests and simulation.
// The SDL2 forms live in src/platform/. Preferences, stored files, resources, random numbers and
// the main-thread queue have headers of their own, included here for the devices that hold them.
#include <string>
#include <vector>

#include "engine/main_thread.hpp"
#include "engine/prefs.hpp"
#include "engine/random.hpp"
#include "engine/resources.hpp"
#include "engine/safe_file.hpp"
#include "engine/storage.hpp"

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
