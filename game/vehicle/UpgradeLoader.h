#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class GameObject;
class Registry;
}

namespace game {

class ItemManager;
class VehicleController2017;

// On every upgradable truck: when a play scene starts, turns the stored engine, speed and fuel
// levels of the chosen truck ("TruckID") into its engine power, the speed at which its air drag
// rises, and the cargo run's fuel interval. In garage and menu scenes it only hides the rain.
class UpgradeLoader : public engine::Component {
public:
    std::vector<float> enginePower; // by engine level, at least 11 entries
    std::vector<float> maxSpeed;    // by speed level, mph
    std::vector<float> fuelUpgrade; // by fuel level, seconds between two fuel units
    engine::Ref<VehicleController2017> truck; // found at start, on this object
    engine::Ref<ItemManager> manager;         // found at start, in the scene
    engine::Ref<engine::GameObject> rain; // optional

    void start() override;

    static void registerClass(engine::Registry& registry);
};

} // namespace game
