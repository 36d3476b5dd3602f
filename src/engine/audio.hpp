#pragma once
// The audio source component: plays one-shot clips through the scene's audio device.
#include "engine/devices.hpp"
#include "engine/scene.hpp"

namespace engine {

class AudioSource : public Component {
public:
    void PlayOneShot(const AudioClip& clip) {
        if (auto* audio = scene().devices().audio) audio->PlayOneShot(clip);
    }
};

// The app-wide volume, 0 to 1, through the scene's audio device.
inline void SetGlobalVolume(Scene& scene, float volume) {
    if (auto* audio = scene.devices().audio) audio->SetGlobalVolume(volume);
}

}  // namespace engine
