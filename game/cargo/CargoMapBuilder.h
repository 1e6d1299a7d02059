#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <memory>
#include <vector>

namespace engine {
class AudioSource;
class Material;
class MeshData;
class Registry;
}

namespace game {

namespace cargo_map {
class CargoNetwork;
struct CargoLevel;
struct LevelPlan;
}
namespace map {
struct Terrain;
}

// Builds the cargo play scene's map when the scene loads, from the compact data of CargoMapData
// through the shared map mechanism (game/map): the ground (collider on `ground`, look on
// `terrain`), the roads, woods and villages, the depot with the truck's spawn point, and in each
// level root its fuel stations (ItemTrigger), coin and fuel pickups (AwardTrigger), barriers and
// street lamps, and its finish zone (FinishTrigger) with gantry, ring, flag and light.
//
// It wakes before the spawner (it comes first in the scene), so the spawn point stands at the
// depot when the truck is put there. At start it takes the truck's cargo off the truck's
// hierarchy, so every piece is a free body; by night it lights the lamps and the truck's head
// lamps.
class CargoMapBuilder : public engine::Component {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;

    ObjectRef ground;
    ObjectRef terrain;
    ObjectRef roads;   // road tiles are made under it
    ObjectRef trees;   // tree tiles
    ObjectRef village;
    ObjectRef depot;   // the spawn point
    ObjectRef depotYard;
    std::vector<ObjectRef> levels; // level roots, by level index
    ObjectRef finishMenu;          // the finish panel each finish zone shows
    engine::Ref<engine::AudioSource> coinSound;
    engine::Ref<engine::AudioSource> fuelSound;
    bool night = false;

    // Objects named so on the truck are its head lamps.
    static constexpr const char* kHeadLampName = "HeadLamp";

    void awake() override;
    void start() override;

    static void registerClass(engine::Registry& registry);

private:
    void buildGround(const cargo_map::CargoNetwork& network, const map::Terrain& ground);
    void buildDepot();
    void buildLevel(engine::GameObject& root, const cargo_map::CargoLevel& level, const cargo_map::LevelPlan& plan);
    void addLamp(engine::GameObject& parent, engine::Vec3 base, float yaw);
    void loadCargo(engine::GameObject& truck);
    void lightHeadLamps(engine::GameObject& truck);

    std::shared_ptr<engine::Material> painted_;
    std::shared_ptr<engine::Material> glowing_; // unlit: marks that show by night
    std::shared_ptr<engine::MeshData> lampPost_;
};

} // namespace game
