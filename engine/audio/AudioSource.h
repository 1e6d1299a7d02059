#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/render/NamedEnum.h"

#include <memory>

namespace engine {

class AudioSystem;

// Which of the player's two volumes scales a source: music tracks or every other sound.
enum class AudioBus { Sound = 0, Music = 1 };
template <>
struct FieldCodec<AudioBus> : NamedEnumCodec<AudioBus, 2> {
    static constexpr Names names{{{"sound", AudioBus::Sound}, {"music", AudioBus::Music}}};
    static std::string typeName() { return NamedEnumCodec::typeName(names); }
    static std::optional<std::string> read(const nlohmann::json& v, AudioBus& out, LoadContext&) { return NamedEnumCodec::read(v, out, names); }
};

// One sound in the scene: its clip, loop, pitch, volume and how much it sits in 3D space.
// Scaled by the world's master volume; on a silent device it behaves the same, unheard.
class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    bool playOnAwake = false;
    bool loop = false;
    float volume = 1;
    AudioBus bus = AudioBus::Sound; // its volume is volume x the bus's volume
    float pitch = 1;
    float spatialBlend = 0;
    float minDistance = 1;
    float maxDistance = 500;

    void play();
    void stop();
    void pause();
    void unPause();
    bool isPlaying() const;
    void playOneShot(const std::shared_ptr<AudioClip>& shot, float volumeScale = 1.0f);
    // Operations for scene bindings.
    void Play() { play(); }
    void Stop() { stop(); }

    void awake() override;
    void onEnable() override;
    void onDestroy() override;
    // Pushes the fields to the device; the audio system calls it every frame.
    void sync(AudioDevice& device);

private:
    // Synced by the audio system while enabled; leaving it stops the sound.
    void joinSystems() final;
    void leaveSystems() final;
    AudioDevice* device() const;
    VoiceId voice_ = AudioDevice::noVoice;
    ClipId boundClip_ = AudioDevice::noClip;
    bool pendingPlay_ = false;
};

// Where the ears are; without one the object named "Main Camera" listens.
class AudioListener : public Component {
private:
    void joinSystems() final;
    void leaveSystems() final;
};

} // namespace engine
