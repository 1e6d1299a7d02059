/*
 * Holds a sound file's path until its samples are needed, and later drops them while keeping their
 * length.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Log.h"

namespace engine {

std::shared_ptr<AudioClip> AudioClip::fromFile(std::string file) {
    auto clip = std::make_shared<AudioClip>();
    clip->file_ = std::move(file);
    return clip;
}

void AudioClip::decode() {
    if (file_.empty()) return;
    // Cleared before reading, so a file that fails is tried and logged once.
    const std::string file = std::move(file_);
    file_.clear();
    std::string error;
    if (std::optional<PcmClip> read = readWav(file, &error)) pcm = std::move(*read);
    else Log::error("sound '" + name + "': " + error);
}

void AudioClip::handOver() {
    handedOverLength_ = pcm.lengthSeconds();
    handedOver_ = true;
    pcm.samples = {};
}

} // namespace engine
