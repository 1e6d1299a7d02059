#pragma once
#include "engine/audio/AudioDevice.h"
#include "engine/core/System.h"

#include <memory>
#include <vector>

namespace engine {

class AudioSource;
class AudioClip;

// Owns the sound output and keeps every audio source in step with its object each frame.
class AudioSystem : public System {
public:
    explicit AudioSystem(bool silent);
    AudioDevice& device() { return *device_; }
    // Loads a clip into the device if it is not there yet.
    void prepare(AudioClip& clip);
    void add(AudioSource* source);
    void remove(AudioSource* source);
    void endFrame(World& world) override;

private:
    std::unique_ptr<AudioDevice> device_;
    std::vector<AudioSource*> sources_;
};

} // namespace engine
