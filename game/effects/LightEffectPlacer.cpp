/*
 * Instantiates lamp flares, light shafts and a sun flare from named templates at positions read
 * from the scene's lights and objects. awake() runs the three placements once, skipping those
 * without a template. They work from what the world holds at that moment, so lights and trees have
 * to exist by then. Shafts are also handed to the LightManager, if one is set.
 */
#include "game/effects/LightEffectPlacer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "game/cameras/LightManager.h"
#include "game/effects/LightShaft.h"

#include <string_view>
#include <vector>

namespace game {

namespace {
const engine::Quat kNoTurn{1, 0, 0, 0};
} // namespace

void LightEffectPlacer::awake() {
    if (!lampFlare.empty()) placeLampFlares();
    if (!shaft.empty()) placeShafts();
    if (!sunFlare.empty()) placeSunFlare();
}

void LightEffectPlacer::placeLampFlares() {
    for (engine::Light* light : world().findObjectsOfType<engine::Light>())
        if (light->type == engine::LightType::Point && light->gameObject().name == lampsNamed)
            // On the lamp post rather than the bulb: the bulb is scaled flat, and so would the flare be.
            world().instantiate(lampFlare, light->transform().position(), kNoTurn, light->gameObject().parent());
}

void LightEffectPlacer::placeShafts() {
    // Gathered before placing, since instantiating adds objects to the world whose list is being
    // walked.
    std::vector<engine::GameObject*> anchors;
    // The limit counts anchors, not shafts: if two of eight anchors have no bounds, six shafts are
    // placed and no later object takes their place.
    for (const auto& object : world().objects())
        if (int(anchors.size()) < maxShafts && object->activeInHierarchy() && std::string_view(object->name).starts_with(shaftsAt))
            anchors.push_back(object.get());
    for (engine::GameObject* anchor : anchors) {
        auto* renderer = anchor->getComponent<engine::Renderer>();
        engine::Bounds box;
        if (!renderer || !renderer->worldBounds(box)) continue;
        // Centre of the box's top face: a box from (10, 0, 30) to (20, 6, 40) gives (15, 6, 35).
        const engine::Vec3 top{(box.min.x + box.max.x) / 2, box.max.y, (box.min.z + box.max.z) / 2};
        engine::GameObject* placed = world().instantiate(shaft, top, kNoTurn, nullptr);
        if (!placed || !manager) continue;
        if (auto* light = placed->getComponentInChildren<LightShaft>()) manager->lighShaft.push_back(light);
    }
}

void LightEffectPlacer::placeSunFlare() {
    for (engine::Light* light : world().findObjectsOfType<engine::Light>()) {
        if (light->type != engine::LightType::Directional) continue;
        // The light shines along its forward: the sun stands the other way.
        const engine::Vec3 towardsSun = -light->transform().forward();
        // With the light shining straight down, (0, -1, 0), and the default origin and distance,
        // the flare stands at (0, 800, 0).
        world().instantiate(sunFlare, sunFlareFrom + towardsSun * sunFlareDistance, kNoTurn, nullptr);
        // The first directional light counts as the sun; further ones get no flare.
        return;
    }
}

void LightEffectPlacer::registerClass(engine::Registry& registry) {
    registry.add<LightEffectPlacer>("LightEffectPlacer")
        .field("lampFlare", &LightEffectPlacer::lampFlare)
        .field("lampsNamed", &LightEffectPlacer::lampsNamed)
        .field("shaft", &LightEffectPlacer::shaft)
        .field("shaftsAt", &LightEffectPlacer::shaftsAt)
        .field("maxShafts", &LightEffectPlacer::maxShafts)
        .field("manager", &LightEffectPlacer::manager)
        .field("sunFlare", &LightEffectPlacer::sunFlare)
        .field("sunFlareFrom", &LightEffectPlacer::sunFlareFrom)
        .field("sunFlareDistance", &LightEffectPlacer::sunFlareDistance);
}

} // namespace game
