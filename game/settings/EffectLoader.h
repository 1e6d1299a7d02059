#pragma once
#include "engine/core/Component.h"

namespace engine {
class Registry;
}

namespace game {

// On an object with a bloom image effect: at start the effect follows the stored "Bloom".
class EffectLoader : public engine::Component {
public:
    void start() override;

    static void registerClass(engine::Registry& registry);
};

} // namespace game
