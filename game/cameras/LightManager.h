#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class GameObject;
class Registry;
}

namespace game {

class LightShaft;

// Points every listed light shaft at another object (bound in scenes).
class LightManager : public engine::Component {
public:
    engine::Ref<engine::GameObject> target; // "Main Camera", at start; nothing else reads it
    std::vector<engine::Ref<LightShaft>> lighShaft;

    void start() override;
    void SetTarget(engine::GameObject* val);

    static void registerClass(engine::Registry& registry);
};

} // namespace game
