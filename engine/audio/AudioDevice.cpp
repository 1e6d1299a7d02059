/*
 * Plays PCM clips through OpenAL, or keeps time for them in software when there is no output or no
 * source to be had. Callers load a clip, attach it to a voice and drive the voice by id; a
 * one-shot is an extra voice that starts with its owner's settings and is listed by that owner.
 * Voices store their own settings, and the apply functions push them to the OpenAL source; source
 * 0 means the voice runs on the clock that update() advances. update() also removes finished
 * one-shots, so it has to run regularly.
 */
#include "engine/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#ifdef __linux__
#include <dlfcn.h>
#endif

#include "engine/core/Log.h"

namespace engine {
namespace {

const char* alErrorName(ALenum error) {
    switch (error) {
    case AL_INVALID_NAME: return "invalid name";
    case AL_INVALID_ENUM: return "invalid enum";
    case AL_INVALID_VALUE: return "invalid value";
    case AL_INVALID_OPERATION: return "invalid operation";
    case AL_OUT_OF_MEMORY: return "out of memory";
    default: return "unknown error";
    }
}

// OpenAL is right-handed with -z ahead; the game is left-handed with +z ahead. Mirroring z
// maps one onto the other and keeps +x on the listener's right.
glm::vec3 toAl(glm::vec3 v) { return {v.x, v.y, -v.z}; }

#ifdef __linux__
// Matches the variadic handler type ALSA calls; the empty body is what drops the message.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif

// On a machine without a sound card the sound libraries print their own errors to stderr at
// every start: OpenAL Soft's log, off when ALSOFT_LOGLEVEL is 0 as it opens its first device (a
// level the user set is kept), and ALSA's configuration errors, which go through a
// process-wide handler. OpenAL Soft loads ALSA by name when it tries it; loading it first gives
// the same copy, whose handler then drops them. The game says in one line of its own that it runs
// without sound.
void quietSoundLibraries() {
    setenv("ALSOFT_LOGLEVEL", "0", 0);
#ifdef __linux__
    using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);
    if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY)) { // kept loaded: OpenAL uses it from now on
        if (auto setHandler = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            setHandler(ignoreAlsaError);
    }
#endif
}

} // namespace

// Owns the OpenAL device and context and reports OpenAL errors without letting them stop play.
class AudioDevice::Output {
public:
    // Writes `name` only on success. Each failure path releases what was already opened, context
    // before device, and returns null, which the caller turns into a silent device.
    static std::unique_ptr<Output> open(std::string& name) {
        // A static initialiser runs once per process, so the libraries are quieted before the
        // first device is opened and not again for later ones.
        static const bool quiet = (quietSoundLibraries(), true);
        (void)quiet;
        ALCdevice* device = alcOpenDevice(nullptr);
        if (!device) return nullptr;
        ALCcontext* context = alcCreateContext(device, nullptr);
        if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
            if (context) alcDestroyContext(context);
            alcCloseDevice(device);
            return nullptr;
        }
        const ALCchar* deviceName = alcGetString(device, ALC_DEVICE_SPECIFIER);
        name = deviceName ? deviceName : "OpenAL";
        auto output = std::unique_ptr<Output>(new Output(device, context));
        // Gain is minDistance / distance, with the distance clamped to the voice's range: at
        // minDistance 2 a source 8 units away plays at 0.25, one closer than 2 gets no louder, and
        // one past maxDistance fades no further.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        output->check("alDistanceModel");
        return output;
    }

    ~Output() {
        // A context must not be current when it is destroyed. Another device may have made its own
        // current since, and that one is left alone.
        if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    // OpenAL has one current context per process; several devices (tests) take turns.
    void makeCurrent() const {
        if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
    }

    // Clears the error state; logs what went wrong, up to a limit so a bad frame loop cannot flood the log.
    bool check(const char* operation) {
        ALenum error = alGetError();
        if (error == AL_NO_ERROR) return true;
        // OpenAL can hold more than one error; draining them keeps an old one from being blamed on
        // the next operation checked.
        while (alGetError() != AL_NO_ERROR) {
        }
        if (reportedErrors_ < maxReportedErrors) {
            Log::warning(std::string("audio: OpenAL error (") + alErrorName(error) + ") in " + operation);
            if (++reportedErrors_ == maxReportedErrors) Log::warning("audio: further OpenAL errors are not reported");
        }
        return false;
    }

    // Returns 0 when OpenAL has no source to give, which the voices take to mean that they run on
    // the software clock.
    unsigned createSource() {
        makeCurrent();
        ALuint source = 0;
        alGenSources(1, &source);
        if (!check("alGenSources")) return 0;
        return source;
    }

    void deleteSource(unsigned source) {
        makeCurrent();
        ALuint name = source;
        alSourceStop(name);
        // Detaching the buffer ends this source's hold on it, so that the buffer can be deleted
        // afterwards.
        alSourcei(name, AL_BUFFER, 0);
        alDeleteSources(1, &name);
        check("alDeleteSources");
    }

    // Copies the samples into a new OpenAL buffer, or returns 0 with nothing left allocated.
    // Expects a clip that loadClip() has checked: any channel count but 2 is taken as mono. OpenAL
    // places only mono buffers in space, so stereo clips are heard without position.
    unsigned createBuffer(const PcmClip& clip) {
        makeCurrent();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (!check("alGenBuffers")) return 0;
        const ALenum format = clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        // The size is in bytes over all channels: one second of stereo at 44100 Hz is 88200
        // samples, or 176400 bytes.
        alBufferData(buffer, format, clip.samples.data(), static_cast<ALsizei>(clip.samples.size() * sizeof(int16_t)),
                     clip.sampleRate);
        if (!check("alBufferData")) {
            alDeleteBuffers(1, &buffer);
            return 0;
        }
        return buffer;
    }

    // OpenAL refuses to delete a buffer that a source still uses, so callers detach it or delete
    // the sources first.
    void deleteBuffer(unsigned buffer) {
        makeCurrent();
        ALuint name = buffer;
        alDeleteBuffers(1, &name);
        check("alDeleteBuffers");
    }

private:
    Output(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}

    static constexpr int maxReportedErrors = 20;
    ALCdevice* device_;
    ALCcontext* context_;
    int reportedErrors_ = 0;
};

// Never returns null: without a usable output the device is silent but still accepts clips and
// voices and keeps their time, so callers need no separate path.
std::unique_ptr<AudioDevice> AudioDevice::open(bool wantSilent) {
    std::string name;
    std::unique_ptr<Output> output;
    if (!wantSilent) {
        output = Output::open(name);
        if (!output) Log::info("audio: no sound device; the game runs without sound");
    }
    auto device = std::unique_ptr<AudioDevice>(new AudioDevice(std::move(output)));
    if (!device->silent()) {
        device->deviceName_ = name;
        Log::info("audio: playing on " + name);
    }
    return device;
}

AudioDevice::AudioDevice(std::unique_ptr<Output> output) : output_(std::move(output)) {}

// Sources go before buffers, because an attached buffer cannot be deleted. The context closes
// after this body, when `output_` itself is destroyed.
AudioDevice::~AudioDevice() {
    if (!output_) return;
    for (auto& [id, voice] : voices_)
        if (voice.source) output_->deleteSource(voice.source);
    for (auto& [id, clip] : clips_)
        if (clip.buffer) output_->deleteBuffer(clip.buffer);
}

// Samples are interleaved, so their count must divide by the channels: 5 samples of stereo are
// refused. A silent device keeps just the length, which is all the software clock needs. On
// failure nothing is stored and noClip comes back.
ClipId AudioDevice::loadClip(const PcmClip& pcm) {
    if (pcm.samples.empty() || pcm.sampleRate <= 0 || (pcm.channels != 1 && pcm.channels != 2) ||
        pcm.samples.size() % static_cast<size_t>(pcm.channels) != 0) {
        Log::warning("audio: refusing an empty or malformed clip (" + std::to_string(pcm.channels) + " channels, " +
                     std::to_string(pcm.sampleRate) + " Hz, " + std::to_string(pcm.samples.size()) + " samples)");
        return noClip;
    }
    Clip clip;
    clip.length = pcm.lengthSeconds();
    if (output_) {
        clip.buffer = output_->createBuffer(pcm);
        if (!clip.buffer) return noClip;
    }
    const ClipId id = nextClipId_++;
    clips_.emplace(id, clip);
    return id;
}

// Voices using the clip are stopped and detached before the buffer is deleted, since OpenAL would
// otherwise refuse the deletion. Ordinary voices survive with no clip; one-shots that were playing
// it are now stopped, so the reaping at the end removes them.
void AudioDevice::unloadClip(ClipId id) {
    auto found = clips_.find(id);
    if (found == clips_.end()) {
        Log::warning("audio: unloadClip on unknown clip " + std::to_string(id));
        return;
    }
    for (auto& [voiceId, voice] : voices_) {
        if (voice.clip != id) continue;
        stopVoice(voice);
        voice.clip = noClip;
        if (voice.source) {
            // stopVoice() has just made the context current for this source.
            alSourcei(voice.source, AL_BUFFER, 0);
            output_->check("alSourcei(AL_BUFFER)");
        }
    }
    if (output_ && found->second.buffer) output_->deleteBuffer(found->second.buffer);
    clips_.erase(found);
    reapFinishedShots();
}

float AudioDevice::clipLength(ClipId id) const {
    auto found = clips_.find(id);
    return found == clips_.end() ? 0.0f : found->second.length;
}

// Configures the source before the voice enters the table, so the settings already in `voice`
// reach OpenAL. Inserting may rehash the table, which invalidates iterators into it.
VoiceId AudioDevice::addVoice(Voice voice) {
    if (output_) {
        voice.source = output_->createSource();
        // Out of sources: this voice keeps time on the software clock and stays quiet.
        if (voice.source) applyVoice(voice);
    }
    const VoiceId id = nextVoiceId_++;
    voices_.emplace(id, std::move(voice));
    return id;
}

VoiceId AudioDevice::createVoice() { return addVoice(Voice{}); }

// Removes a voice together with its one-shots; an unknown id is ignored without a log line, unlike
// in destroyVoice().
void AudioDevice::removeVoice(VoiceId id) {
    auto found = voices_.find(id);
    if (found == voices_.end()) return;
    // Taken out before the erase, which destroys the voice. The owner is gone by the time its
    // shots are removed, so they find no list to edit; a shot removed by itself does take its id
    // off the owner's list.
    std::vector<VoiceId> shots = std::move(found->second.shots);
    if (found->second.source) output_->deleteSource(found->second.source);
    const VoiceId owner = found->second.owner;
    voices_.erase(found);
    for (VoiceId shot : shots) removeVoice(shot);
    if (auto ownerVoice = voices_.find(owner); ownerVoice != voices_.end())
        std::erase(ownerVoice->second.shots, id);
}

void AudioDevice::destroyVoice(VoiceId id) {
    if (findVoice(id, "destroyVoice")) removeVoice(id);
}

bool AudioDevice::hasVoice(VoiceId id) const { return voices_.count(id) != 0; }

AudioDevice::Voice* AudioDevice::findVoice(VoiceId id, const char* operation) {
    auto found = voices_.find(id);
    if (found != voices_.end()) return &found->second;
    Log::warning(std::string("audio: ") + operation + " on unknown voice " + std::to_string(id));
    return nullptr;
}

const AudioDevice::Voice* AudioDevice::findVoice(VoiceId id, const char* operation) const {
    // The non-const overload changes nothing itself, so casting const away here only saves a
    // second copy of the lookup.
    return const_cast<AudioDevice*>(this)->findVoice(id, operation);
}

// Applies `fn` to the voice and then to its one-shots, so that changes reach sounds already
// playing. `fn` must not add or remove voices, as this walks the live list.
template <typename Fn> void AudioDevice::forVoiceAndShots(Voice& voice, Fn fn) {
    fn(voice);
    for (VoiceId shot : voice.shots)
        if (auto found = voices_.find(shot); found != voices_.end()) fn(found->second);
}

void AudioDevice::applyGain(const Voice& voice) {
    if (!voice.source) return;
    output_->makeCurrent();
    // The scale belongs to a one-shot and outlasts changes of volume: with scale 0.5, volume 0.8
    // gives 0.4, and lowering the volume to 0.4 gives 0.2.
    alSourcef(voice.source, AL_GAIN, voice.volume * voice.volumeScale);
    output_->check("alSourcef(AL_GAIN)");
}

void AudioDevice::applyPlacement(const Voice& voice) {
    if (!voice.source) return;
    output_->makeCurrent();
    // At blend 0 the source sits on the listener and moves with it, so it has neither direction
    // nor distance fading.
    if (voice.blend <= 0.0f) {
        alSourcei(voice.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(voice.source, AL_POSITION, 0, 0, 0);
    } else {
        // The source is placed part of the way from the listener to the voice: with the listener
        // at x = 0, the voice at x = 10 and blend 0.5, it is heard from x = 5.
        const glm::vec3 placed = listenerPosition_ + voice.blend * (voice.position - listenerPosition_);
        const glm::vec3 al = toAl(placed);
        alSourcei(voice.source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(voice.source, AL_POSITION, al.x, al.y, al.z);
    }
    alSourcef(voice.source, AL_REFERENCE_DISTANCE, voice.minDistance);
    alSourcef(voice.source, AL_MAX_DISTANCE, voice.maxDistance);
    output_->check("placing a source");
}

void AudioDevice::applyVoice(const Voice& voice) {
    if (!voice.source) return;
    output_->makeCurrent();
    alSourcei(voice.source, AL_LOOPING, voice.loop ? AL_TRUE : AL_FALSE);
    alSourcef(voice.source, AL_PITCH, voice.pitch);
    output_->check("configuring a source");
    applyGain(voice);
    applyPlacement(voice);
}

void AudioDevice::setClip(VoiceId id, ClipId clipId) {
    Voice* voice = findVoice(id, "setClip");
    if (!voice) return;
    auto clip = clips_.find(clipId);
    if (clipId != noClip && clip == clips_.end()) {
        Log::warning("audio: setClip with unknown clip " + std::to_string(clipId) + " on voice " + std::to_string(id));
        return;
    }
    // OpenAL rejects a new buffer on a source that is playing or paused, so the voice stops first.
    // Its one-shots have their own clips and play on.
    stopVoice(*voice);
    voice->clip = clipId;
    if (voice->source) {
        output_->makeCurrent();
        // For noClip the iterator may be the end of the table, so it is not read; buffer 0
        // detaches.
        alSourcei(voice->source, AL_BUFFER, clipId == noClip ? 0 : static_cast<ALint>(clip->second.buffer));
        output_->check("alSourcei(AL_BUFFER)");
    }
}

// Sets the voice alone: unlike pitch or volume, looping is not passed on to its one-shots.
void AudioDevice::setLoop(VoiceId id, bool loop) {
    Voice* voice = findVoice(id, "setLoop");
    if (!voice) return;
    voice->loop = loop;
    if (voice->source) {
        output_->makeCurrent();
        alSourcei(voice->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        output_->check("alSourcei(AL_LOOPING)");
    }
}

void AudioDevice::setPitch(VoiceId id, float pitch) {
    Voice* voice = findVoice(id, "setPitch");
    if (!voice) return;
    // std::clamp would let a NaN through, so a pitch that is not finite becomes normal speed.
    const float clamped = std::isfinite(pitch) ? std::clamp(pitch, minPitch, maxPitch) : 1.0f;
    forVoiceAndShots(*voice, [&](Voice& each) {
        each.pitch = clamped;
        if (!each.source) return;
        output_->makeCurrent();
        alSourcef(each.source, AL_PITCH, clamped);
        output_->check("alSourcef(AL_PITCH)");
    });
}

void AudioDevice::setVolume(VoiceId id, float volume) {
    Voice* voice = findVoice(id, "setVolume");
    if (!voice) return;
    const float clamped = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    forVoiceAndShots(*voice, [&](Voice& each) {
        each.volume = clamped;
        applyGain(each);
    });
}

void AudioDevice::setSpatialBlend(VoiceId id, float blend) {
    Voice* voice = findVoice(id, "setSpatialBlend");
    if (!voice) return;
    const float clamped = std::isfinite(blend) ? std::clamp(blend, 0.0f, 1.0f) : 0.0f;
    forVoiceAndShots(*voice, [&](Voice& each) {
        each.blend = clamped;
        applyPlacement(each);
    });
}

void AudioDevice::setPosition(VoiceId id, glm::vec3 position) {
    Voice* voice = findVoice(id, "setPosition");
    if (!voice) return;
    forVoiceAndShots(*voice, [&](Voice& each) {
        each.position = position;
        applyPlacement(each);
    });
}

void AudioDevice::setDistanceRange(VoiceId id, float minDistance, float maxDistance) {
    Voice* voice = findVoice(id, "setDistanceRange");
    if (!voice) return;
    // Keeps the near distance above zero, as the gain is computed from it, and the far one no
    // smaller than the near: a range of 5 to 2 becomes 5 to 5.
    const float nearest = std::max(minDistance, 0.01f);
    const float farthest = std::max(maxDistance, nearest);
    forVoiceAndShots(*voice, [&](Voice& each) {
        each.minDistance = nearest;
        each.maxDistance = farthest;
        applyPlacement(each);
    });
}

void AudioDevice::startVoice(Voice& voice) {
    voice.time = 0;
    // Like OpenAL, a voice with nothing to play goes straight to stopped.
    voice.state = voice.clip != noClip ? PlayState::Playing : PlayState::Stopped;
    if (!voice.source) return;
    output_->makeCurrent();
    // Playing a paused source would continue from where it was; stopping it first makes each start
    // begin at the beginning.
    alSourceStop(voice.source);
    if (voice.clip != noClip) alSourcePlay(voice.source);
    output_->check("alSourcePlay");
}

void AudioDevice::stopVoice(Voice& voice) {
    voice.state = PlayState::Stopped;
    voice.time = 0;
    if (!voice.source) return;
    output_->makeCurrent();
    alSourceStop(voice.source);
    output_->check("alSourceStop");
}

void AudioDevice::play(VoiceId id) {
    Voice* voice = findVoice(id, "play");
    if (!voice) return;
    startVoice(*voice);
    recordPlayed(id, voice->clip, false);
}

// Keeps a list of started sounds on a silent device, where nothing can be heard. One-shots are
// listed under their owner's id, not their own.
void AudioDevice::recordPlayed(VoiceId voice, ClipId clip, bool oneShot) {
    if (!silent() || clip == noClip) return;
    // Reserved once and trimmed by half when full, so a long silent run stays bounded.
    if (played_.capacity() < playedSoundsKept) played_.reserve(playedSoundsKept);
    // Dropping the older half at once means the remaining entries are shifted rarely, not on each
    // new sound once the list is full.
    if (played_.size() == playedSoundsKept) played_.erase(played_.begin(), played_.begin() + playedSoundsKept / 2);
    played_.push_back({voice, clip, oneShot});
}

void AudioDevice::pause(VoiceId id) {
    Voice* voice = findVoice(id, "pause");
    // A voice that has already ended must not be marked Paused.
    if (!voice || !voicePlaying(*voice)) return;
    voice->state = PlayState::Paused;
    if (!voice->source) return;
    output_->makeCurrent();
    alSourcePause(voice->source);
    output_->check("alSourcePause");
}

void AudioDevice::resume(VoiceId id) {
    Voice* voice = findVoice(id, "resume");
    if (!voice) return;
    if (voice->source) {
        output_->makeCurrent();
        ALint state = AL_STOPPED;
        alGetSourcei(voice->source, AL_SOURCE_STATE, &state);
        // Only a paused source is started, because playing one that already runs would restart it
        // and playing a stopped one would begin it again.
        if (state == AL_PAUSED) alSourcePlay(voice->source);
        output_->check("resuming a source");
    } else if (voice->state == PlayState::Paused) {
        voice->state = PlayState::Playing;
    }
}

void AudioDevice::stop(VoiceId id) {
    Voice* voice = findVoice(id, "stop");
    if (!voice) return;
    // A copy, because removeVoice() erases each shot from the owner's own list while this loop
    // runs.
    std::vector<VoiceId> shots = voice->shots;
    stopVoice(*voice);
    for (VoiceId shot : shots) removeVoice(shot);
}

// A source reaches its end without telling us, so `state` can still say Playing by then; OpenAL is
// asked whenever there is a source.
bool AudioDevice::voicePlaying(const Voice& voice) const {
    if (!voice.source) return voice.state == PlayState::Playing;
    output_->makeCurrent();
    ALint state = AL_STOPPED;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    output_->check("alGetSourcei(AL_SOURCE_STATE)");
    return state == AL_PLAYING;
}

bool AudioDevice::isPlaying(VoiceId id) const {
    const Voice* voice = findVoice(id, "isPlaying");
    return voice && voicePlaying(*voice);
}

bool AudioDevice::isPlayingAnything(VoiceId id) const {
    const Voice* voice = findVoice(id, "isPlayingAnything");
    if (!voice) return false;
    if (voicePlaying(*voice)) return true;
    return std::any_of(voice->shots.begin(), voice->shots.end(), [&](VoiceId shot) {
        auto found = voices_.find(shot);
        return found != voices_.end() && voicePlaying(found->second);
    });
}

// Seconds into the clip, not seconds since the start: at pitch 2 the position moves two seconds
// per second, and a looping voice wraps round.
float AudioDevice::playbackTime(VoiceId id) const {
    const Voice* voice = findVoice(id, "playbackTime");
    if (!voice) return 0.0f;
    if (!voice->source) return static_cast<float>(voice->time);
    output_->makeCurrent();
    ALfloat seconds = 0;
    alGetSourcef(voice->source, AL_SEC_OFFSET, &seconds);
    output_->check("alGetSourcef(AL_SEC_OFFSET)");
    return seconds;
}

void AudioDevice::playOneShot(VoiceId id, ClipId clipId, float volumeScale) {
    Voice* owner = findVoice(id, "playOneShot");
    if (!owner) return;
    auto clip = clips_.find(clipId);
    if (clip == clips_.end()) {
        Log::warning("audio: playOneShot with unknown clip " + std::to_string(clipId) + " on voice " +
                     std::to_string(id));
        return;
    }
    Voice shot;
    shot.pitch = owner->pitch;
    shot.volume = owner->volume;
    shot.blend = owner->blend;
    shot.position = owner->position;
    shot.minDistance = owner->minDistance;
    shot.maxDistance = owner->maxDistance;
    // Negative or non-finite scales give silence; there is no upper limit here, unlike for the
    // volume.
    shot.volumeScale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 0.0f;
    shot.owner = id;
    // The clip is attached afterwards, and directly, since the new voice has nothing playing that
    // would need stopping.
    const VoiceId shotId = addVoice(std::move(shot));
    // addVoice may have rehashed the table; look both up again.
    voices_.at(id).shots.push_back(shotId);
    Voice& added = voices_.at(shotId);
    added.clip = clipId;
    if (added.source) {
        output_->makeCurrent();
        alSourcei(added.source, AL_BUFFER, static_cast<ALint>(clip->second.buffer));
        output_->check("alSourcei(AL_BUFFER)");
    }
    startVoice(added);
    recordPlayed(id, clipId, true);
}

void AudioDevice::setListener(glm::vec3 position, glm::vec3 forward, glm::vec3 up) {
    listenerPosition_ = position;
    listenerForward_ = forward;
    listenerUp_ = up;
    if (!output_) return;
    output_->makeCurrent();
    const glm::vec3 alPosition = toAl(position);
    const glm::vec3 alForward = toAl(forward);
    const glm::vec3 alUp = toAl(up);
    // OpenAL expects the forward vector first, then up. The game's forward (0, 0, 1) becomes (0,
    // 0, -1), which is straight ahead in OpenAL.
    const ALfloat orientation[6] = {alForward.x, alForward.y, alForward.z, alUp.x, alUp.y, alUp.z};
    alListener3f(AL_POSITION, alPosition.x, alPosition.y, alPosition.z);
    alListenerfv(AL_ORIENTATION, orientation);
    output_->check("setting the listener");
    // Partly placed voices sit between the listener and their position, so they move with it.
    for (auto& [voiceId, voice] : voices_)
        if (voice.blend > 0.0f && voice.blend < 1.0f) applyPlacement(voice);
}

void AudioDevice::setMasterVolume(float volume) {
    masterVolume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    if (!output_) return;
    output_->makeCurrent();
    // Gain on the listener scales all sources of the context, so no voice has to be updated.
    alListenerf(AL_GAIN, masterVolume_);
    output_->check("alListenerf(AL_GAIN)");
}

// Stands in for OpenAL on voices without a source. For a 2 second clip at 1.9 seconds, a step of
// 0.1 at pitch 2 reaches 2.1: a looping voice wraps to 0.1, any other stops and returns to 0.
void AudioDevice::advanceClock(Voice& voice, float dtSeconds) const {
    if (voice.state != PlayState::Playing) return;
    const float length = clipLength(voice.clip);
    voice.time += static_cast<double>(dtSeconds) * voice.pitch;
    // An unknown clip has length 0; stopping here also keeps fmod from dividing by zero.
    if (length <= 0.0f) {
        voice.state = PlayState::Stopped;
        voice.time = 0;
    } else if (voice.loop) {
        voice.time = std::fmod(voice.time, static_cast<double>(length));
    } else if (voice.time >= length) {
        voice.state = PlayState::Stopped;
        voice.time = 0;
    }
}

// Having an owner is what marks a one-shot. Paused ones are kept, as they are not playing but not
// finished either.
void AudioDevice::reapFinishedShots() {
    // Ids are collected first, because removing a voice inside the loop would invalidate its
    // iterator.
    std::vector<VoiceId> finished;
    for (auto& [id, voice] : voices_)
        if (voice.owner != noVoice && !voicePlaying(voice) && voice.state != PlayState::Paused) finished.push_back(id);
    for (VoiceId id : finished) removeVoice(id);
}

// A zero, negative or non-finite step leaves the clock alone, but finished one-shots are still
// removed, which gives their sources back.
void AudioDevice::update(float dtSeconds) {
    if (std::isfinite(dtSeconds) && dtSeconds > 0.0f)
        for (auto& [id, voice] : voices_)
            if (!voice.source) advanceClock(voice, dtSeconds);
    reapFinishedShots();
}

} // namespace engine
