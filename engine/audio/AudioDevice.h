#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/Wav.h"

namespace engine {

using ClipId = uint32_t;
using VoiceId = uint32_t;

// The low-level sound output. A clip is decoded sound held by the device; a voice is one
// playing source (one clip at a time, its own loop, pitch, volume and place in the world).
//
// Opened on OpenAL when an output device exists; otherwise (or on request, as in headless runs)
// it is silent but behaves the same: a software clock per voice advances by dt * pitch in
// update(), so a non-looping voice stops once its clip has played through.
//
// Ids are never reused; a call with an unknown id logs one line and does nothing.
class AudioDevice {
public:
    static constexpr ClipId noClip = 0;
    static constexpr VoiceId noVoice = 0;

    static std::unique_ptr<AudioDevice> open(bool wantSilent);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool silent() const { return output_ == nullptr; }
    // Name of the output device, or "silent".
    const std::string& deviceName() const { return deviceName_; }

    // Returns noClip for an empty or malformed clip.
    ClipId loadClip(const PcmClip& clip);
    // Voices playing the clip stop and lose it.
    void unloadClip(ClipId clip);
    float clipLength(ClipId clip) const;

    VoiceId createVoice();
    void destroyVoice(VoiceId voice);
    bool hasVoice(VoiceId voice) const;

    // Changing the clip stops the voice.
    void setClip(VoiceId voice, ClipId clip);
    void setLoop(VoiceId voice, bool loop);
    // Playback speed (and so pitch); clamped to [minPitch, maxPitch].
    void setPitch(VoiceId voice, float pitch);
    // 0..1, before the master volume.
    void setVolume(VoiceId voice, float volume);
    // 0 = plain 2D sound at the listener, 1 = fully placed at its position; in between the
    // sound sits that fraction of the way from the listener to its position.
    void setSpatialBlend(VoiceId voice, float blend);
    void setPosition(VoiceId voice, glm::vec3 position);
    // Full volume within minDistance, falling off inversely with distance up to maxDistance.
    void setDistanceRange(VoiceId voice, float minDistance, float maxDistance);

    // Starts the clip from its beginning, also when already playing or paused.
    void play(VoiceId voice);
    // Holds the play position; isPlaying() is false while paused.
    void pause(VoiceId voice);
    void resume(VoiceId voice);
    // Stops the clip and every one-shot fired from this voice.
    void stop(VoiceId voice);
    // The voice's own clip only, not its one-shots.
    bool isPlaying(VoiceId voice) const;
    // The voice's own clip or any of its one-shots.
    bool isPlayingAnything(VoiceId voice) const;
    // Seconds into the clip.
    float playbackTime(VoiceId voice) const;

    // Plays `clip` once over whatever the voice is playing, with the voice's pitch, place and
    // volume times volumeScale; it follows later changes to the voice and frees itself when done.
    void playOneShot(VoiceId voice, ClipId clip, float volumeScale = 1.0f);

    // Game space: left-handed, y up, z forward.
    void setListener(glm::vec3 position, glm::vec3 forward, glm::vec3 up);
    glm::vec3 listenerPosition() const { return listenerPosition_; }
    // Gain applied to everything, 0..1.
    void setMasterVolume(float volume);
    float masterVolume() const { return masterVolume_; }

    // Once per frame with the frame's duration.
    void update(float dtSeconds);

    // What a silent device was asked to play, oldest first: each play() of a voice that has a
    // clip and each one-shot. The unheard twin's account of what a player would have heard;
    // empty on a real output. Keeps the latest playedSoundsKept entries.
    struct PlayedSound {
        VoiceId voice = noVoice; // the voice played, or the one that fired the one-shot
        ClipId clip = noClip;
        bool oneShot = false;
    };
    const std::vector<PlayedSound>& playedSounds() const { return played_; }
    void clearPlayedSounds() { played_.clear(); }
    static constexpr size_t playedSoundsKept = 256;

    static constexpr float minPitch = 0.01f;
    static constexpr float maxPitch = 10.0f;

private:
    class Output; // the OpenAL side, defined in AudioDevice.cpp
    enum class PlayState { Stopped, Playing, Paused };

    struct Clip {
        float length = 0;
        unsigned buffer = 0;
    };
    struct Voice {
        ClipId clip = noClip;
        bool loop = false;
        float pitch = 1;
        float volume = 1;
        float blend = 0;
        glm::vec3 position{0};
        float minDistance = 1;
        float maxDistance = 500;
        // Software clock, used when the voice has no OpenAL source.
        PlayState state = PlayState::Stopped;
        double time = 0;
        // OpenAL source, 0 when silent.
        unsigned source = 0;
        // One-shots: the voice that fired it and its volume factor; owners list their shots.
        VoiceId owner = noVoice;
        float volumeScale = 1;
        std::vector<VoiceId> shots;
    };

    explicit AudioDevice(std::unique_ptr<Output> output);

    Voice* findVoice(VoiceId voice, const char* operation);
    const Voice* findVoice(VoiceId voice, const char* operation) const;
    VoiceId addVoice(Voice voice);
    void removeVoice(VoiceId voice);
    void startVoice(Voice& voice);
    void stopVoice(Voice& voice);
    bool voicePlaying(const Voice& voice) const;
    void advanceClock(Voice& voice, float dtSeconds) const;
    void reapFinishedShots();
    void recordPlayed(VoiceId voice, ClipId clip, bool oneShot);

    // Pushes a voice's settings to its OpenAL source.
    void applyGain(const Voice& voice);
    void applyPlacement(const Voice& voice);
    void applyVoice(const Voice& voice);

    // Calls fn on the voice and each of its one-shots.
    template <typename Fn> void forVoiceAndShots(Voice& voice, Fn fn);

    std::unique_ptr<Output> output_;
    std::string deviceName_ = "silent";
    std::unordered_map<ClipId, Clip> clips_;
    std::unordered_map<VoiceId, Voice> voices_;
    uint32_t nextClipId_ = 1;
    uint32_t nextVoiceId_ = 1;
    glm::vec3 listenerPosition_{0};
    glm::vec3 listenerForward_{0, 0, 1};
    glm::vec3 listenerUp_{0, 1, 0};
    float masterVolume_ = 1;
    std::vector<PlayedSound> played_;
};

} // namespace engine
