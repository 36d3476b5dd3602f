/*
 * Plays named one-shot clips through SDL2_mixer and falls back to silence when no device opens.
 * OpenAudio tries MixerAudio::Open, which opens the device and starts a worker that synthesises
 * each cue as WAV bytes. The first PlayOneShot goes through TakeClips, which waits for that worker
 * and turns the bytes into mixer chunks; clips_ owns them until the destructor.
 */
#include "platform/audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/log.hpp"
#include "sound/synth.hpp"

namespace ludo::platform {

void SilentAudio::SetGlobalVolume(float volume) { volume_ = std::clamp(volume, 0.0f, 1.0f); }

std::unique_ptr<MixerAudio> MixerAudio::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::Log(std::string("No audio device (") + SDL_GetError() + "); the game stays silent");
        return nullptr;
    }
    // A 1024-frame buffer at 44100 Hz lasts about 23 ms. On failure the subsystem is closed here,
    // as no object exists yet whose destructor would do it.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        engine::Log(std::string("No audio device (") + Mix_GetError() + "); the game stays silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(16);
    std::unique_ptr<MixerAudio> audio(new MixerAudio);
    audio->wavs_ = std::async(std::launch::async, [] {
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> wavs;
        for (int i = 0; i < ludo::sound::kCueCount; ++i) {
            const auto cue = static_cast<ludo::sound::Cue>(i);
            wavs.emplace_back(std::string(ludo::sound::ClipName(cue)), ludo::sound::MakeWav(ludo::sound::MakeClip(cue)));
        }
        return wavs;
    });
    audio->SetGlobalVolume(1);
    return audio;
}

void MixerAudio::TakeClips() {
    // get() leaves the future invalid, so the conversion runs once and later calls return here.
    if (!wavs_.valid()) return;
    for (auto& [name, wav] : wavs_.get()) {
        Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
        if (!chunk) {
            engine::Log("Sound clip " + name + " cannot be loaded (" + Mix_GetError() + ")");
            continue;
        }
        clips_[name] = chunk;
    }
}

MixerAudio::~MixerAudio() {
    if (wavs_.valid()) wavs_.wait();
    // Playback stops before the chunks it reads are freed, and they go before the mixer closes.
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : clips_) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::PlayOneShot(const engine::AudioClip& clip) {
    TakeClips();
    auto it = clips_.find(clip.name);
    if (it == clips_.end()) {
        // insert reports true only for a new name, so each missing clip is logged once.
        if (unknown_.insert(clip.name).second) engine::Log("No sound clip named " + clip.name);
        return;
    }
    // -1: the first free channel, so clips overlap; when all are busy the clip is skipped.
    Mix_PlayChannel(-1, it->second, 0);
}

void MixerAudio::SetGlobalVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    Mix_MasterVolume(static_cast<int>(std::lround(volume_ * MIX_MAX_VOLUME)));
}

std::unique_ptr<engine::IAudio> OpenAudio(bool wantDevice) {
    if (wantDevice)
        if (auto mixer = MixerAudio::Open()) return mixer;
    return std::make_unique<SilentAudio>();
}

}  // namespace ludo::platform
