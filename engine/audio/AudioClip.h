#pragma once
#include "engine/audio/AudioDevice.h"
#include "engine/core/Asset.h"

namespace engine {

// A sound scenes name by its file stem in content/sounds ("horn" is content/sounds/horn.wav).
class AudioClip : public Asset {
public:
    PcmClip pcm;
    ClipId id = AudioDevice::noClip; // the device's copy
    float length() const { return pcm.lengthSeconds(); }
};

} // namespace engine
