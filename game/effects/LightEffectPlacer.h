#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine {
class GameObject;
class Registry;
}

namespace game {

class LightManager;

// Puts the fake light effects where the map's light falls, once the map has been built (the map
// builders build in awake; this places in awake after them, so the camera switch finds the
// flares when it starts):
// - a `lampFlare` at every point light on an object named `lampsNamed` (the street lamps' bulbs
//   at night; a truck's own lamps are left alone), on the lamp post;
// - a `shaft` over the tops of the first `maxShafts` objects whose names start with `shaftsAt`
//   (the tree tiles: sun through the trees), each listed in `manager`;
// - a `sunFlare` `sunFlareDistance` metres towards the sun from `sunFlareFrom`.
// An empty template name leaves that kind out.
class LightEffectPlacer : public engine::Component {
public:
    std::string lampFlare;
    std::string lampsNamed = "Bulb";
    std::string shaft;
    std::string shaftsAt = "Trees ";
    int maxShafts = 8;
    engine::Ref<LightManager> manager;
    std::string sunFlare;
    engine::Vec3 sunFlareFrom{0, 0, 0};
    float sunFlareDistance = 800;

    void awake() override;

    static void registerClass(engine::Registry& registry);

private:
    void placeLampFlares();
    void placeShafts();
    void placeSunFlare();
};

} // namespace game
