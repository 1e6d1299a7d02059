#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class GameObject;
class Registry;
}

namespace game {

// In the cargo play scene: activates the root of the level chosen in the level menu ("LevelID")
// and makes it a root object of the scene. Garage and menu scenes are left alone.
class LevelLoader : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> Levels; // by level index; kept inactive in the scene

    void start() override;

    static void registerClass(engine::Registry& registry);
};

} // namespace game
