#pragma once
#include <string_view>

namespace engine {
class World;
}

// The player's music and sound volumes (0..1). Stored as floats; a key never written reads as
// full volume, so a store from before these keys existed does not mute the game.
namespace game::sound_volume {

inline constexpr char kMusicVolume[] = "MusicVolume";
inline constexpr char kSoundVolume[] = "SoundVolume";
inline constexpr float kFullVolume = 1.0f;

float stored(engine::World& world, std::string_view key);
// Gives the audio system's music and sound buses their stored volumes.
void applyStored(engine::World& world);

} // namespace game::sound_volume
