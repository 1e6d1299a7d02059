#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>
#include <vector>

namespace engine {
class GameObject;
class Registry;
}

namespace game {

// Puts the truck chosen in the shop ("TruckID") into the scene at the spawn point, on creation,
// so the truck is there before any component starts.
class VehicleSpawner : public engine::Component {
public:
    std::vector<std::string> vehicles; // truck template names, by truck number
    engine::Ref<engine::GameObject> spawnPoint;

    void awake() override;

    static void registerClass(engine::Registry& registry);
};

} // namespace game
