#include "engine/audio/AudioSetup.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

void registerAudioComponents(Registry& registry) {
    registry.add<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("loop", &AudioSource::loop)
        .field("volume", &AudioSource::volume)
        .field("bus", &AudioSource::bus)
        .field("pitch", &AudioSource::pitch)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .field("minDistance", &AudioSource::minDistance)
        .field("maxDistance", &AudioSource::maxDistance)
        .op("Play", &AudioSource::Play)
        .op("Stop", &AudioSource::Stop);
    registry.add<AudioListener>("AudioListener");
}

void installAudio(World& world, const EngineConfig& config) {
    world.addSystem(std::make_unique<AudioSystem>(config.headless || config.silent));
    std::string folder = world.options().contentDir + "/sounds/";
    world.assets().setLoader(typeid(AudioClip), [folder](const std::string& name) -> std::shared_ptr<Asset> {
        std::string error;
        auto pcm = readWav(folder + name + ".wav", &error);
        if (!pcm) {
            Log::error("sound '" + name + "': " + error);
            return nullptr;
        }
        auto clip = std::make_shared<AudioClip>();
        clip->pcm = std::move(*pcm);
        return clip;
    });
}

} // namespace engine
