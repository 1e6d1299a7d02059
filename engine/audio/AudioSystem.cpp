/*
 * Drives the sound device from the world once per frame. Sources and listeners add and remove
 * themselves as raw pointers, so each must be removed before it is destroyed. endFrame() sets the
 * master volume and the ears, syncs the sources, then advances the device.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

#include <algorithm>

namespace engine {

AudioSystem::AudioSystem(bool silent) : device_(AudioDevice::open(silent)) {}

// Decodes a clip once and hands it to the device. A rejected clip is marked refused, so it is not
// decoded again on every frame that syncs it.
void AudioSystem::prepare(AudioClip& clip) {
    if (clip.id != AudioDevice::noClip || clip.refused) return;
    clip.decode();
    clip.id = device_->loadClip(clip.pcm);
    clip.refused = clip.id == AudioDevice::noClip;
    if (!clip.refused) clip.handOver();
}

void AudioSystem::add(AudioSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void AudioSystem::remove(AudioSource* source) { std::erase(sources_, source); }

void AudioSystem::add(AudioListener* listener) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void AudioSystem::remove(AudioListener* listener) { std::erase(listeners_, listener); }

void AudioSystem::sceneLoaded(World&) {
    camera_ = nullptr;
    nextCameraSearch_ = 0;
}

GameObject* AudioSystem::ears(World& world) {
    // With several listeners the one added last hears; removing it gives the ears back to the one
    // before.
    if (!listeners_.empty()) return &listeners_.back()->gameObject();
    const uint64_t frame = world.time().frameCount();
    // After a miss on frame 100 the next search is on frame 130. A camera that was found is kept
    // without searching.
    if (!camera_ && frame >= nextCameraSearch_) {
        camera_ = Ref<GameObject>(world.find("Main Camera"));
        nextCameraSearch_ = frame + 30;
    }
    return camera_.get();
}

void AudioSystem::endFrame(World& world) {
    device_->setMasterVolume(world.audibleVolume());
    if (GameObject* at = ears(world))
        device_->setListener(at->transform().position(), at->transform().forward(), at->transform().up());
    for (AudioSource* source : sources_) source->sync(*device_);
    // Sound plays in real time: a paused game mutes through the master volume, not the clock.
    device_->update(world.time().unscaledDeltaTime());
}

} // namespace engine
