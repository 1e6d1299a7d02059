#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
class Registry;
}

namespace game {

// A loading overlay that hides itself 6 s of game time after its scene starts and then lets the
// scene's sound in.
class loadingads : public engine::Component {
public:
    engine::Ref<engine::GameObject> sound;

    void start() override;
    engine::Routine gotogame();

    static void registerClass(engine::Registry& registry);
};

} // namespace game
