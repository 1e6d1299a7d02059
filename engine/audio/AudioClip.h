#pragma once
#include "engine/audio/AudioDevice.h"
#include "engine/core/Asset.h"

#include <string>

namespace engine {

// A sound scenes name by its file stem in content/sounds ("horn" is content/sounds/horn.wav).
// One named by a file is decoded when first played or measured, not when a scene names it: a
// scene start reads no sound it does not play (the menu's four music tracks play one at a time).
class AudioClip : public Asset {
public:
    AudioClip() = default;
    // Decoded from `file` on first need; a file that does not decode logs one line then and
    // leaves the clip empty (it plays nothing).
    static std::shared_ptr<AudioClip> fromFile(std::string file);

    PcmClip pcm; // emptied of its samples once the device holds its own copy
    ClipId id = AudioDevice::noClip; // the device's copy
    bool refused = false;            // the device took no copy (empty or malformed): not offered again
    float length() {
        decode();
        return handedOver_ ? handedOverLength_ : pcm.lengthSeconds();
    }
    // Reads the file into `pcm` if that is still to do.
    void decode();
    bool decoded() const { return file_.empty(); }
    // The device copied the samples (`id` names its copy): ours go, the length stays.
    void handOver();

private:
    std::string file_; // still to decode from; empty once done, or for a clip made in memory
    bool handedOver_ = false;
    float handedOverLength_ = 0;
};

} // namespace engine
