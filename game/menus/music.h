#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <array>

namespace engine {
class AudioSource;
class Registry;
}

namespace game {

// The menu's music switch: each press moves to the next of four tracks and plays it alone.
class music : public engine::Component {
public:
    engine::Ref<engine::AudioSource> a1, a2, a3, a4;
    int i = 0; // track last chosen, 0..3; advanced before playing, so the first press plays a2

    void changemusic();

    static void registerClass(engine::Registry& registry);
};

} // namespace game
