#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

#include <algorithm>

namespace engine {

AudioSystem::AudioSystem(bool silent) : device_(AudioDevice::open(silent)) {}

void AudioSystem::prepare(AudioClip& clip) {
    if (clip.id == AudioDevice::noClip) clip.id = device_->loadClip(clip.pcm);
}

void AudioSystem::add(AudioSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void AudioSystem::remove(AudioSource* source) { std::erase(sources_, source); }

void AudioSystem::endFrame(World& world) {
    device_->setMasterVolume(world.masterVolume());
    GameObject* ears = nullptr;
    if (auto* listener = world.findObjectOfType<AudioListener>()) ears = &listener->gameObject();
    else ears = world.find("Main Camera");
    if (ears) device_->setListener(ears->transform().position(), ears->transform().forward(), ears->transform().up());
    for (AudioSource* source : sources_) source->sync(*device_);
    // Sound plays in real time: a paused game mutes through the master volume, not the clock.
    device_->update(world.time().unscaledDeltaTime());
}

} // namespace engine
