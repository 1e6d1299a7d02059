#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>

namespace engine {
class AudioClip;
class AudioSource;
class Registry;
}

namespace game {

// The truck's horn and the hiss of its air brake, both on one audio source: a sounding horn is
// left to finish, the air brake always starts over.
class VehicleHorn : public engine::Component {
public:
    engine::Ref<engine::AudioSource> hornSource;
    std::shared_ptr<engine::AudioClip> horn;
    std::shared_ptr<engine::AudioClip> airBrake;

    // Sounds the horn unless the source is already playing.
    void HornOn();
    // Plays the air brake, whatever the source was playing.
    void HornOff();

    static void registerClass(engine::Registry& registry);
};

} // namespace game
