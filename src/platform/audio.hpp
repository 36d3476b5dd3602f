#pragma once
// Sound: the game's synthesised clips played through SDL2_mixer, or silence where there is no device.
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/devices.hpp"

struct Mix_Chunk;

namespace ludo::platform {

// No device: plays nothing, but keeps the global volume the game sets and reads back.
class SilentAudio : public engine::IAudio {
public:
    void PlayOneShot(const engine::AudioClip&) override {}
    void SetGlobalVolume(float volume) override;
    float GlobalVolume() const override { return volume_; }

private:
    float volume_ = 1;
};

// One-shot channels of SDL2_mixer; the master volume is the global volume.
class MixerAudio : public engine::IAudio {
public:
    // Opens the audio device and starts making the eight clips; nullptr (and a log line) without a device.
    static std::unique_ptr<MixerAudio> Open();
    ~MixerAudio() override;
    void PlayOneShot(const engine::AudioClip& clip) override;
    void SetGlobalVolume(float volume) override;
    float GlobalVolume() const override { return volume_; }

private:
    MixerAudio() = default;
    void TakeClips();
    // The clips are synthesised on a worker thread while the game starts.
    std::future<std::vector<std::pair<std::string, std::vector<std::uint8_t>>>> wavs_;
    std::map<std::string, Mix_Chunk*, std::less<>> clips_;
    std::set<std::string, std::less<>> unknown_;
    float volume_ = 1;
};

// The mixer when a device opens, else silence.
std::unique_ptr<engine::IAudio> OpenAudio(bool wantDevice);

}  // namespace ludo::platform
