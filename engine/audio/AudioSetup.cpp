/*
 * Makes the audio components known to scene data by name and gives a world its sound. A world gets
 * an AudioSystem, silent for headless or silent configs, and a loader that turns a clip name into
 * a .wav file under the content folder.
 */
#include "engine/audio/AudioSetup.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <filesystem>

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
    // The folder is captured by value because the loader runs long after this function has
    // returned. A clip named "ui/click" becomes contentDir + "/sounds/ui/click.wav".
    world.assets().setLoader(typeid(AudioClip), [folder](const std::string& name) -> std::shared_ptr<Asset> {
        const std::string file = folder + name + ".wav";
        std::error_code error;
        // With the error_code overload a path that cannot be examined counts as missing instead of
        // throwing.
        if (!std::filesystem::is_regular_file(file, error)) {
            Log::error("sound '" + name + "': no file " + file);
            return nullptr;
        }
        return AudioClip::fromFile(file);
    });
}

} // namespace engine
