#pragma once
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/System.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace engine {

class AudioClip;
class AudioListener;

// Owns the sound output and keeps every audio source in step with its object each frame.
class AudioSystem : public System {
public:
    explicit AudioSystem(bool silent);
    AudioDevice& device() { return *device_; }
    // Loads a clip into the device if it is not there yet.
    void prepare(AudioClip& clip);
    void add(AudioSource* source);
    void remove(AudioSource* source);
    void add(AudioListener* listener);
    void remove(AudioListener* listener);
    // The player's volume of a bus, 0..1, scaling every source on it from the next sync.
    float busVolume(AudioBus bus) const { return busVolumes_[static_cast<int>(bus)]; }
    void setBusVolume(AudioBus bus, float volume) { busVolumes_[static_cast<int>(bus)] = std::clamp(volume, 0.0f, 1.0f); }
    void sceneLoaded(World& world) override;
    void endFrame(World& world) override;

private:
    GameObject* ears(World& world);

    std::unique_ptr<AudioDevice> device_;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    float busVolumes_[2] = {1, 1};
    // Without a listener the main camera hears. The lookup walks every object, so a miss is
    // retried only every half second or so, and after each scene load.
    Ref<GameObject> camera_;
    uint64_t nextCameraSearch_ = 0;
};

} // namespace engine
