/*
 * Builds a cargo map in code under objects that the scene supplies. awake first makes the
 * materials and the lamp mesh that the later steps share, then lays out the landscape, the depot
 * and one course per level root. Road, stations, pickups and barriers take their places from the
 * same network and level plans, which keeps looks, triggers and colliders together. start then
 * works on the truck: it releases the cargo and, at night, switches on the head lamps.
 */
#include "game/cargo/CargoMapBuilder.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshData.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/cargo/AwardTrigger.h"
#include "game/cargo/CargoMapData.h"
#include "game/cargo/CargoMapMeshes.h"
#include "game/cargo/FinishTrigger.h"
#include "game/cargo/ItemTrigger.h"
#include "game/cargo/SwampTrigger.h"
#include "game/guidance/GoalMarker.h"
#include "game/map/MapLayers.h"
#include "game/map/MapObjects.h"
#include "game/map/TerrainCache.h"
#include "game/map/MeshBuilder.h"
#include "game/menus/scene_names.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

namespace cm = cargo_map;
using engine::Color;
using engine::Vec2;
using engine::Vec3;
using map::attach;
using map::show;
using map::triggerBox;
using map::yawRotation;

namespace {

constexpr int kRoadTiles = 8; // per side: 150 m tiles, so lamps light the road pieces near them
constexpr int kTreeTiles = 6;
constexpr int kTerrainChunk = 33; // samples per chunk side: 64 m
constexpr float kLampSpacing = 45;
constexpr int kCoinScore = 50;

// An object at a point of the way, turned to face along it.
engine::GameObject* placed(engine::World& world, const std::string& name, engine::GameObject& parent, const map::CurvePoint& at) {
    return map::placedAlong(world, parent, name, at);
}

} // namespace

void CargoMapBuilder::awake() {
    const cm::CargoNetwork network;
    const map::Terrain ground = map::cachedTerrain(network, world().options().cacheDir);
    painted_ = map::flatMaterial(Color::white());
    painted_->setFloat("_Glossiness", 0.1f);
    glowing_ = std::make_shared<engine::Material>(engine::ShaderKind::Unlit, Color::white());
    lampPost_ = cm::lampPostMesh();

    buildGround(network, ground);
    buildDepot();
    const auto& all = cm::cargoLevels();
    // Root, level and plan share the index i, and the shorter list decides: five roots with three
    // levels leave the last two roots empty.
    for (size_t i = 0; i < levels.size() && i < all.size(); ++i) buildLevel(levels[i].required(), all[i], network.plan(i));
}

void CargoMapBuilder::buildGround(const cm::CargoNetwork& network, const map::Terrain& ground) {
    // The parameter hides the field of the same name: this->ground is the scene object, plain
    // ground the terrain data.
    map::groundCollider(this->ground.required(), ground);
    map::groundLook(terrain.required(), ground,
                    {{0, 4, 12, 26, 42, 58, 72},
                     {{0.32f, 0.42f, 0.2f, 1}, {0.36f, 0.52f, 0.22f, 1}, {0.42f, 0.55f, 0.24f, 1}, {0.5f, 0.54f, 0.28f, 1},
                      {0.5f, 0.47f, 0.38f, 1}, {0.52f, 0.5f, 0.48f, 1}, {0.92f, 0.93f, 0.95f, 1}}},
                    kTerrainChunk);

    const float tile = cm::kMapSize / kRoadTiles;
    for (int tz = 0; tz < kRoadTiles; ++tz)
        for (int tx = 0; tx < kRoadTiles; ++tx) {
            // With 150 m tiles, tx 2 and tz 3 cover 300 to 450 in x and 450 to 600 in z.
            const map::MapArea area{{tx * tile, tz * tile}, {(tx + 1) * tile, (tz + 1) * tile}};
            auto mesh = map::roadMesh(network, 1, map::RoadPalette::green(), area);
            // A tile without road has no mesh and gets no object.
            if (!mesh) continue;
            if (engine::GameObject* piece = world().createObject("Road " + std::to_string(tx) + " " + std::to_string(tz), &roads.required()))
                show(*piece, std::move(mesh), painted_, false);
        }

    map::plantTrees(world(), trees.required(), map::treeSpots(ground, network.data().woods), cm::kMapSize, kTreeTiles, false, painted_);
    village.required().layer = map::kSceneryLayer;
    show(village.required(), map::villageMesh(network, ground), painted_);
}

void CargoMapBuilder::buildDepot() {
    const cm::Depot at = cm::depot();
    // Both objects get the same pose; the mesh below goes to the yard only.
    for (engine::GameObject* object : {&depot.required(), &depotYard.required()}) {
        object->transform().setPosition(at.position);
        object->transform().setRotation(yawRotation(at.heading));
    }
    show(depotYard.required(), cm::depotMesh(), painted_);
    // Lamps either side of the truck's stand.
    for (float side : {-1.0f, 1.0f}) {
        // The lamps stand 7.5 to each side and 4 ahead. A lamp's arm reaches towards its local -x,
        // so the left post is turned by 180 degrees to make both reach over the stand.
        const Vec3 right = engine::rightOf(yawRotation(at.heading));
        addLamp(depotYard.required(), at.position + right * (side * 7.5f) + engine::forwardOf(yawRotation(at.heading)) * 4.0f,
                at.heading + (side < 0 ? 180.0f : 0.0f));
    }
}

// Fills one level root in order: stations, pickups, swamps, barriers, finish, lamps. Materials and
// meshes are made once here and shared by the pieces. A null from createObject means the root is
// being destroyed, and most steps then end the whole build because nothing after them would have a
// parent.
void CargoMapBuilder::buildLevel(engine::GameObject& root, const cm::CargoLevel& level, const cm::LevelPlan& plan) {
    engine::World& w = world();
    const float finishWidth = plan.widthAt(level.finish);
    auto stationMark = map::flatMaterial({0.15f, 0.8f, 0.35f, 0.35f});
    auto coinMaterial = map::flatMaterial({1, 0.85f, 0.3f, 1});
    coinMaterial->setColor("_EmissionColor", {0.45f, 0.32f, 0.05f, 1});
    auto ringMaterial = std::make_shared<engine::Material>(engine::ShaderKind::Unlit, Color{1, 0.85f, 0.1f, 1});
    // One sheet serves both the station floors and the mud of the swamps; each object's scale
    // gives it its size.
    auto mark = map::roadMarkMesh();

    for (size_t k = 0; k < plan.stations.size(); ++k) {
        // level.stations holds distances along the way and plan.stations the matching points, so
        // index k must mean the same stop in both.
        const float width = plan.widthAt(level.stations[k]);
        engine::GameObject* station = placed(w, "Station " + std::to_string(k + 1), root, plan.stations[k]);
        if (!station) return; // the root is on its way out
        // The box reaches from the ground to 6 m and 1.5 m past each side of the way: a width of 7
        // gives 10.
        triggerBox(*station, {0, 3, 0}, {width + 3, 6, 8});
        attach<ItemTrigger>(*station, [](ItemTrigger&) {});
        engine::GameObject& canopy = *w.createObject("Canopy", station);
        canopy.layer = map::kSceneryLayer;
        show(canopy, cm::stationMesh(width), painted_);
        engine::GameObject& floor = *w.createObject("Mark", station);
        floor.layer = map::kPropsLayer;
        floor.transform().setLocalPosition({0, 0.14f, 0});
        floor.transform().setLocalScale({width, 1, 8});
        show(floor, mark, stationMark, false);
    }

    auto pickup = [&](const std::string& name, const map::CurvePoint& at, AwardItem kind, std::shared_ptr<engine::MeshData> mesh,
                      std::shared_ptr<engine::Material> material, engine::Ref<engine::AudioSource> sound) {
        engine::GameObject* object = placed(w, name, root, at);
        if (!object) return;
        triggerBox(*object, {0, 1.2f, 0}, {1.8f, 2.4f, 1.8f});
        attach<AwardTrigger>(*object, [&](AwardTrigger& award) {
            award.itemType = kind;
            // Set on cans as well, where it has no effect: AwardTrigger reads it for coins only.
            award.awardScore = kCoinScore;
            // AwardTrigger plays the source without checking it, so playAudio must stay off when
            // no sound is set.
            award.playAudio = sound.get() != nullptr;
            award.awardAudioSource = sound;
        });
        // Both pointers are the lambda's own copies, so moving them leaves the caller's mesh and
        // material usable for the next pickup.
        show(*object, std::move(mesh), std::move(material));
    };
    auto coin = cm::coinMesh();
    for (size_t k = 0; k < plan.coins.size(); ++k) pickup("Coin " + std::to_string(k + 1), plan.coins[k], AwardItem::CoinAward, coin, coinMaterial, coinSound);
    auto can = cm::fuelCanMesh();
    for (size_t k = 0; k < plan.fuel.size(); ++k) pickup("Fuel " + std::to_string(k + 1), plan.fuel[k], AwardItem::FualAward, can, painted_, fuelSound);

    // Swamps beside the way: a trigger reaching well above a truck's roof, and a muddy sheet.
    auto swampMaterial = map::flatMaterial({0.26f, 0.28f, 0.14f, 1});
    swampMaterial->setFloat("_Glossiness", 0.55f);
    for (size_t k = 0; k < plan.swamps.size(); ++k) {
        engine::GameObject* swamp = placed(w, "Swamp " + std::to_string(k + 1), root, plan.swamps[k]);
        if (!swamp) return;
        // Centre 2 and height 6 make the trigger span from 1 m below the swamp's origin to 5 m
        // above it.
        triggerBox(*swamp, {0, 2, 0}, {cm::kSwampWidth, 6, cm::kSwampLength});
        attach<SwampTrigger>(*swamp, [](SwampTrigger&) {});
        engine::GameObject& mud = *w.createObject("Mud", swamp);
        mud.transform().setLocalPosition({0, 0.06f, 0});
        mud.transform().setLocalScale({cm::kSwampWidth, 1, cm::kSwampLength});
        show(mud, mark, swampMaterial, false);
    }

    // Barriers: a row of blocks either side of each narrow passage, solid to the truck.
    for (size_t k = 0; k < level.narrows.size(); ++k) {
        const cm::Narrow& narrow = level.narrows[k];
        engine::GameObject* parent = w.createObject("Narrow " + std::to_string(k + 1), &root);
        if (!parent) return;
        map::MeshBuilder blocks;
        const float length = 2.4f, step = 3.0f;
        int count = 0;
        // A block is placed only if its whole length fits. A passage from 100 to 110 gets blocks
        // starting at 100, 103 and 106, since one at 109 would end at 111.4. A passage shorter
        // than 2.4 m gets none.
        for (float s = narrow.from; s + length <= narrow.to; s += step, ++count) {
            // Sampled at the middle of the block, so that on a bend it lies along the way at its
            // own centre.
            const map::CurvePoint p = map::alongRoute(plan.route, s + length / 2);
            const float yaw = map::headingOf(p.direction);
            const Color paint = count % 2 ? Color{0.92f, 0.92f, 0.9f, 1} : Color{0.85f, 0.15f, 0.1f, 1};
            for (float side : {-1.0f, 1.0f}) {
                // The 0.3 is half the block's thickness, which puts its inner face on the edge of
                // the passage: a width of 4 puts the centres 2.3 out and leaves 4 free. The block
                // is also sunk by 0.15.
                const Vec3 at = p.position + map::rightOf(p.direction) * (side * (narrow.width / 2 + 0.3f)) - Vec3(0, 0.15f, 0);
                // The mesh is built from the same positions that the solid blocks get in world
                // space, so look and collider match only while the parent sits unturned at the
                // origin.
                blocks.box(at, {0.6f, 1.05f, length}, yaw, paint);
                engine::GameObject* block = w.createObject("Block", parent);
                block->transform().setPosition(at);
                block->transform().setRotation(yawRotation(yaw));
                // The centre is about half the height, which puts the foot of the collider at the
                // block's origin.
                attach<engine::BoxCollider>(*block, [&](engine::BoxCollider& box) {
                    box.center = {0, 0.52f, 0};
                    box.size = {0.6f, 1.05f, length};
                });
            }
        }
        // The row's look is on the parent, which has no collider; the solid blocks stay on the ground layer.
        parent->layer = map::kPropsLayer;
        // No block fitted if this is empty, and the parent then stays without a mesh.
        if (!blocks.empty()) show(*parent, blocks.finish(), painted_);
    }

    // The finish: the zone, its gantry, and the goal marker of both modes (ring, flag, beacon, light).
    engine::GameObject* finish = placed(w, "Finish", root, plan.finish);
    if (!finish) return;
    triggerBox(*finish, {0, 3, 0}, {finishWidth + 4, 6, 10});
    // The menu is the same for every level; the award is the level's own.
    attach<FinishTrigger>(*finish, [&](FinishTrigger& zone) {
        zone.FinishMenu = finishMenu;
        zone.AwardedScore = level.award;
    });
    show(*w.createObject("Gantry", finish), cm::finishGantryMesh(finishWidth), painted_);
    // Half the width of the way, but at most 4: a width of 7 gives 3.5 and a width of 10 gives 4.
    // The last value lies 2.5 m outside the edge of the way.
    guidance::addGoalMarker(w, *finish, {{1, 0.85f, 0.1f, 1}, std::min(4.0f, finishWidth / 2), {finishWidth / 2 + 2.5f, 0, 4}});

    // Street lamps along the right-hand verge, clear of the stations and the finish.
    engine::GameObject* lamps = w.createObject("Lamps", &root);
    if (!lamps) return;
    // Lamps fall at 20, 65, 110 and so on, ending 5 m before the end of the route, which must have
    // at least one point. One within 12 m of a station or the finish is dropped, not shifted, so
    // the gap there grows to 90 m.
    for (float s = 20; s < plan.route.back().distance - 5; s += kLampSpacing) {
        bool clear = std::abs(s - level.finish) > 12;
        for (float station : level.stations) clear = clear && std::abs(s - station) > 12;
        if (!clear) continue;
        const map::CurvePoint p = map::alongRoute(plan.route, s);
        // Stands 1.8 m outside the right edge; with the heading unturned its arm reaches back over
        // the way.
        addLamp(*lamps, p.position + map::rightOf(p.direction) * (plan.widthAt(s) / 2 + 1.8f), map::headingOf(p.direction));
    }
}

// Sets up one post at a point on the ground and, at night only, a glowing bulb with a point light.
// buildDepot and buildLevel both use it, so awake must have made the post's mesh and the materials
// before either runs.
void CargoMapBuilder::addLamp(engine::GameObject& parent, Vec3 base, float yaw) {
    engine::GameObject* post = world().createObject("Lamp", &parent);
    if (!post) return;
    // Sunk by 0.3 so that the foot does not hang in the air on uneven ground.
    post->transform().setPosition(base - Vec3(0, 0.3f, 0));
    post->transform().setRotation(yawRotation(yaw));
    post->layer = map::kPropsLayer;
    show(*post, lampPost_, painted_);
    if (!night) return;
    engine::GameObject& bulb = *world().createObject("Bulb", post);
    // Relative to the post, so the bulb turns and sinks with it and stays under the head of the
    // lamp.
    bulb.transform().setLocalPosition({-cm::kLampReach, cm::kLampHeadHeight - 0.25f, 0});
    bulb.transform().setLocalScale({0.4f, 0.08f, 0.25f});
    bulb.layer = map::kPropsLayer;
    // The light sits inside this cube, which would block it if the cube cast shadows.
    attach<engine::MeshRenderer>(bulb, [&](engine::MeshRenderer& r) {
        r.mesh = world().assets().get<engine::MeshData>("cube");
        r.setSharedMaterial(glowing_);
        r.castShadows = false;
    });
    attach<engine::Light>(bulb, [](engine::Light& light) {
        light.type = engine::LightType::Point;
        light.color = {1, 0.84f, 0.6f, 1};
        light.intensity = 2.4f;
        light.range = 24;
    });
}

void CargoMapBuilder::start() {
    engine::GameObject* truck = world().findWithTag(scene_names::kPlayerTag);
    // Without a tagged truck there is neither cargo to release nor a lamp to light.
    if (!truck) return;
    loadCargo(*truck);
    if (night) lightHeadLamps(*truck);
}

void CargoMapBuilder::loadCargo(engine::GameObject& truck) {
    // Gathered before any is detached, because setParent changes the list of children that the
    // loop walks. Only direct children of the truck count, not deeper ones.
    std::vector<engine::GameObject*> cargo;
    for (engine::GameObject* child : truck.children())
        if (child->tag == scene_names::kItemTag) cargo.push_back(child);
    for (engine::GameObject* item : cargo) item->setParent(nullptr, true);
}

void CargoMapBuilder::lightHeadLamps(engine::GameObject& truck) {
    std::vector<engine::Light*> lights;
    truck.getComponentsInChildren<engine::Light>(lights, true);
    // rfind from position 0 tests for a prefix, so names with a suffix after kHeadLampName match
    // too. Other lights on the truck keep their state.
    for (engine::Light* light : lights)
        if (light->gameObject().name.rfind(kHeadLampName, 0) == 0) light->setEnabled(true);
}

// The shared materials and the lamp mesh are not registered as fields, since awake makes them
// anew.
void CargoMapBuilder::registerClass(engine::Registry& registry) {
    registry.add<CargoMapBuilder>("CargoMapBuilder")
        .field("ground", &CargoMapBuilder::ground)
        .field("terrain", &CargoMapBuilder::terrain)
        .field("roads", &CargoMapBuilder::roads)
        .field("trees", &CargoMapBuilder::trees)
        .field("village", &CargoMapBuilder::village)
        .field("depot", &CargoMapBuilder::depot)
        .field("depotYard", &CargoMapBuilder::depotYard)
        .field("levels", &CargoMapBuilder::levels)
        .field("finishMenu", &CargoMapBuilder::finishMenu)
        .field("coinSound", &CargoMapBuilder::coinSound)
        .field("fuelSound", &CargoMapBuilder::fuelSound)
        .field("night", &CargoMapBuilder::night);
}

} // namespace game
