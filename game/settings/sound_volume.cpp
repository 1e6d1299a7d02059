/*
 * Carries the player's volumes from the preference store to the audio buses. applyStored asks
 * stored for each bus's key in turn.
 */
#include "game/settings/sound_volume.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"

#include <string>

namespace game::sound_volume {

float stored(engine::World& world, std::string_view key) {
    const std::string name(key);
    engine::PreferenceStore& store = world.prefs();
    // A stored 0 counts as written, so a player who muted the game stays muted.
    return store.hasKey(name) ? store.getFloat(name) : kFullVolume;
}

void applyStored(engine::World& world) {
    auto* audio = world.system<engine::AudioSystem>();
    if (!audio) return; // a world without sound has nothing to scale
    audio->setBusVolume(engine::AudioBus::Music, stored(world, kMusicVolume));
    audio->setBusVolume(engine::AudioBus::Sound, stored(world, kSoundVolume));
}

} // namespace game::sound_volume
