/*
 * Builds the marker of a goal zone as four child objects: ring, flag, beacon and lamp. They are
 * placed in the zone's own frame, so they stand and turn with it. The look sets the ring's size,
 * the flag's place and the glow colour; the flag's white and the lamp's settings are fixed.
 */
#include "game/guidance/GoalMarker.h"

#include "engine/core/World.h"
#include "engine/geometry/MeshData.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/cargo/CargoMapMeshes.h"
#include "game/map/MapObjects.h"

#include <memory>

namespace game::guidance {

namespace {
constexpr float kRingWidth = 0.7f;
constexpr float kBeaconHeight = 40;
constexpr float kBeaconWidth = 1.2f;
} // namespace

void addGoalMarker(engine::World& world, engine::GameObject& zone, const GoalMarkerLook& look) {
    // Used by the ring alone; the beacon needs its own material for its lower alpha and
    // transparent blending.
    auto glow = std::make_shared<engine::Material>(engine::ShaderKind::Unlit, look.color);
    engine::GameObject* ring = world.createObject("Ring", &zone);
    if (!ring) return; // the zone is on its way out
    ring->transform().setLocalPosition({0, 0.16f, 0});
    map::show(*ring, cargo_map::ringMesh(look.ringRadius, look.ringRadius + kRingWidth), glow, false);

    engine::GameObject& flag = *world.createObject("Flag", &zone);
    flag.transform().setLocalPosition(look.flag);
    map::show(flag, cargo_map::flagMesh(), map::flatMaterial(engine::Color::white()));

    // A see-through column of light above the flag, seen over trees and hills.
    engine::GameObject& beacon = *world.createObject("Beacon", &zone);
    // The offset is to the column's middle, 7.5 + 20 = 27.5 above the flag's position. With a
    // cylinder mesh two units tall, the y scale of 20 makes it 40 high, reaching from 7.5 to 47.5.
    beacon.transform().setLocalPosition(look.flag + engine::Vec3(0, 7.5f + kBeaconHeight / 2, 0));
    beacon.transform().setLocalScale({kBeaconWidth, kBeaconHeight / 2, kBeaconWidth});
    auto beam = std::make_shared<engine::Material>(engine::ShaderKind::Unlit, engine::Color{look.color.r, look.color.g, look.color.b, 0.45f});
    beam->blend = engine::BlendMode::Transparent;
    map::show(beacon, world.assets().get<engine::MeshData>("cylinder"), beam, false);

    engine::GameObject& lamp = *world.createObject("Light", &zone);
    // Over the zone's origin, not the flag, so it lights the road.
    lamp.transform().setLocalPosition({0, 8, 0});
    map::attach<engine::Light>(lamp, [&](engine::Light& light) {
        light.type = engine::LightType::Point;
        light.color = {1, 0.9f, 0.55f, 1};
        light.intensity = 3;
        light.range = 22;
    });
}

} // namespace game::guidance
