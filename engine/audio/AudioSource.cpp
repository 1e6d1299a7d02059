/*
 * Connects the audio components to the world's AudioSystem and its device. A source's fields are
 * plain data that reach its device voice only through sync(), which runs each frame and also just
 * before a clip or one-shot starts. The voice lasts from awake() to onDestroy(), so disabling a
 * source silences it but keeps the voice for the next play.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

namespace engine {

// Null when the world has no AudioSystem; the playback calls then do nothing.
AudioDevice* AudioSource::device() const {
    auto* system = world().system<AudioSystem>();
    return system ? &system->device() : nullptr;
}

void AudioSource::awake() {
    if (auto* system = world().system<AudioSystem>()) voice_ = system->device().createVoice();
}

void AudioSource::joinSystems() {
    if (auto* system = world().system<AudioSystem>()) system->add(this);
}

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

// Stopping the voice also ends its one-shots, which would otherwise play on after the source is
// disabled.
void AudioSource::leaveSystems() {
    if (auto* system = world().system<AudioSystem>()) {
        system->remove(this);
        system->device().stop(voice_);
    }
    pendingPlay_ = false;
}

void AudioSource::onDestroy() {
    if (auto* d = device()) d->destroyVoice(voice_);
    voice_ = AudioDevice::noVoice;
}

void AudioSource::sync(AudioDevice& d) {
    AudioSystem* system = world().system<AudioSystem>();
    // A clip still unread waits for its first play; one replacing the voice's clip goes on at once.
    if (clip && (clip->id != AudioDevice::noClip || boundClip_ != AudioDevice::noClip || pendingPlay_)) {
        system->prepare(*clip);
        // Bind only on a real change: setClip() stops the voice, so calling it every frame would
        // cut the sound off at once.
        if (clip->id != boundClip_) {
            d.setClip(voice_, clip->id);
            boundClip_ = clip->id;
        }
    }
    d.setLoop(voice_, loop);
    d.setPitch(voice_, pitch);
    // The device applies the master volume later. A source at 0.5 on a bus at 0.4 sends 0.2 here.
    d.setVolume(voice_, volume * system->busVolume(bus));
    d.setSpatialBlend(voice_, spatialBlend);
    d.setDistanceRange(voice_, minDistance, maxDistance);
    d.setPosition(voice_, transform().position());
    if (pendingPlay_) {
        pendingPlay_ = false;
        d.play(voice_);
    }
}

// Does nothing without a clip or on an inactive object.
void AudioSource::play() {
    AudioDevice* d = device();
    if (!d || !clip || !gameObject().activeInHierarchy()) return;
    pendingPlay_ = false;
    // Must come before sync(), which skips an unread clip while nothing is bound; the voice would
    // then start without a clip.
    world().system<AudioSystem>()->prepare(*clip); // read on its first play
    sync(*d);
    d->play(voice_);
}

void AudioSource::stop() {
    pendingPlay_ = false;
    if (auto* d = device()) d->stop(voice_);
}

void AudioSource::pause() {
    if (auto* d = device()) d->pause(voice_);
}

void AudioSource::unPause() {
    if (auto* d = device()) d->resume(voice_);
}

bool AudioSource::isPlaying() const {
    AudioDevice* d = device();
    return d && d->isPlaying(voice_);
}

// Unlike play(), this needs neither a clip on the source nor an active object. The sync gives the
// voice its current pitch, volume and place before the shot is fired from it.
void AudioSource::playOneShot(const std::shared_ptr<AudioClip>& shot, float volumeScale) {
    AudioDevice* d = device();
    if (!d || !shot) return;
    world().system<AudioSystem>()->prepare(*shot);
    sync(*d);
    d->playOneShot(voice_, shot->id, volumeScale);
}

void AudioListener::joinSystems() {
    if (auto* system = world().system<AudioSystem>()) system->add(this);
}

void AudioListener::leaveSystems() {
    if (auto* system = world().system<AudioSystem>()) system->remove(this);
}

} // namespace engine
