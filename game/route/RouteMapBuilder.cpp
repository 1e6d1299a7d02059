#include "game/route/RouteMapBuilder.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshData.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "game/guidance/GoalMarker.h"
#include "game/map/MapObjects.h"
#include "game/route/RouteMapGeometry.h"

#include <string>

namespace game {

namespace rm = route_map;
using engine::Color;
using map::attach;
using map::show;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr int kTreeTiles = 4; // per side, so distant woods drop out of view in pieces
constexpr const char* kPickUpTag = "pickluggage";
constexpr const char* kDropOffTag = "dropluggage";

engine::Quat yawRotation(float degrees) { return engine::angleAxis(degrees, {0, 1, 0}); }

Vec3 verge(const rm::CurvePoint& p, float offset) { return p.position + map::rightOf(p.direction) * offset; }

// A bus-stop shelter with its sign, its back to the verge, opening towards -x (the road).
std::shared_ptr<engine::MeshData> shelterMesh(Color signColor) {
    map::MeshBuilder mesh;
    const Color frame{0.3f, 0.32f, 0.35f, 1}, glass{0.55f, 0.7f, 0.78f, 1}, bench{0.45f, 0.3f, 0.2f, 1};
    mesh.box({1.0f, 0, 0}, {0.12f, 2.3f, 4.2f}, 0, glass);        // back wall
    mesh.box({0.0f, 0, 2.05f}, {2.1f, 2.3f, 0.1f}, 0, glass);     // side panes
    mesh.box({0.0f, 0, -2.05f}, {2.1f, 2.3f, 0.1f}, 0, glass);
    for (float z : {-2.1f, 2.1f})
        for (float x : {-1.0f, 1.05f}) mesh.box({x, 0, z}, {0.12f, 2.5f, 0.12f}, 0, frame);
    mesh.box({0.0f, 2.5f, 0}, {2.5f, 0.15f, 4.6f}, 0, frame);     // roof
    mesh.box({0.6f, 0.45f, 0}, {0.5f, 0.08f, 3.2f}, 0, bench);
    mesh.prism({-1.2f, 0, -3.0f}, 0.06f, 0.06f, 2.8f, 6, frame);  // sign post
    mesh.box({-1.2f, 2.2f, -3.0f}, {0.08f, 0.7f, 0.7f}, 0, signColor);
    return mesh.finish();
}

} // namespace

void RouteMapBuilder::awake() {
    const rm::RouteNetwork network;
    const map::Terrain terrain = map::buildTerrain(network);
    painted_ = map::flatMaterial(Color::white());
    painted_->setFloat("_Glossiness", 0.1f);

    map::groundCollider(ground.required(), terrain);
    map::groundLook(terrainGreen.required(), terrain,
                    {{-2, 0.6f, 1.5f, 8, 20, 34, 48},
                     {{0.55f, 0.5f, 0.38f, 1}, {0.76f, 0.7f, 0.5f, 1}, {0.36f, 0.55f, 0.24f, 1}, {0.3f, 0.5f, 0.2f, 1},
                      {0.36f, 0.48f, 0.22f, 1}, {0.45f, 0.42f, 0.36f, 1}, {0.9f, 0.9f, 0.92f, 1}}});
    map::groundLook(terrainSnow.required(), terrain,
                    {{-2, 0.6f, 1.5f, 20, 40},
                     {{0.5f, 0.5f, 0.52f, 1}, {0.78f, 0.8f, 0.84f, 1}, {0.9f, 0.92f, 0.96f, 1}, {0.93f, 0.95f, 0.98f, 1},
                      {0.97f, 0.98f, 1.0f, 1}}});

    for (int group = 1; group <= 3; ++group) {
        const auto index = static_cast<size_t>(group - 1);
        if (index < greenRoads.size()) show(greenRoads[index].required(), map::roadMesh(network, group, map::RoadPalette::green()), painted_, false);
        if (index < snowRoads.size()) show(snowRoads[index].required(), map::roadMesh(network, group, map::RoadPalette::snow()), painted_, false);
    }

    const auto spots = map::treeSpots(terrain, network.data().woods);
    map::plantTrees(world(), greenTrees.required(), spots, rm::kMapSize, kTreeTiles, false, painted_);
    map::plantTrees(world(), snowTrees.required(), spots, rm::kMapSize, kTreeTiles, true, painted_);

    show(village.required(), map::villageMesh(network, terrain), painted_);

    // The sea: one wide sheet south of the shore, reaching past the edge of the map.
    engine::GameObject& water = sea.required();
    water.transform().setPosition({rm::kMapSize / 2, terrain.shape.seaLevel, -204});
    water.transform().setLocalScale({3000, 1, 460});
    auto seaMaterial = map::flatMaterial({0.12f, 0.36f, 0.55f, 0.85f});
    seaMaterial->setFloat("_Glossiness", 0.8f);
    show(water, map::roadMarkMesh(), seaMaterial, false);

    buildLevels(network);
}

void RouteMapBuilder::buildLevels(const rm::RouteNetwork& network) {
    auto pickMark = map::flatMaterial({0.2f, 0.9f, 0.35f, 0.4f});
    auto dropMark = map::flatMaterial({1.0f, 0.55f, 0.1f, 0.4f});
    auto mark = map::roadMarkMesh();
    const float volumeLength = 8;
    for (size_t i = 0; i < levels.size() && i < 12; ++i) {
        engine::GameObject& root = levels[i].required();
        const rm::LevelPlan plan = network.plan(static_cast<int>(i) + 1);

        auto stop = [&](const char* name, const char* tag, const rm::CurvePoint& at, std::shared_ptr<engine::Material> markMaterial,
                        Color sign, Color glow) {
            engine::GameObject* created = world().createObject(name, &root);
            if (!created) return; // the level root is on its way out
            engine::GameObject& volume = *created;
            volume.tag = tag;
            volume.transform().setPosition(at.position);
            volume.transform().setRotation(yawRotation(rm::headingOf(at.direction)));
            attach<engine::BoxCollider>(volume, [&](engine::BoxCollider& box) {
                box.isTrigger = true;
                box.center = {0, 2, 0};
                box.size = {rm::kRoadWidth + 2, 4, volumeLength};
            });
            // The root took the volume just now, and the fresh volume takes children.
            engine::GameObject& paint = *world().createObject("Mark", &volume);
            paint.transform().setLocalPosition({0, 0.12f, 0});
            paint.transform().setLocalScale({rm::kRoadWidth, 1, volumeLength});
            show(paint, mark, markMaterial, false);
            // Seen from afar, as the cargo finish is; it goes out with the spent volume.
            guidance::addGoalMarker(world(), volume, {glow, 3.6f, {-(rm::kRoadWidth / 2 + 1.5f), 0, 2}});

            engine::GameObject& shelter = *world().createObject(std::string(name) + " Shelter", &root);
            shelter.transform().setPosition(verge(at, rm::kRoadWidth / 2 + 3.2f));
            shelter.transform().setRotation(yawRotation(rm::headingOf(at.direction)));
            show(shelter, shelterMesh(sign), painted_);
        };
        stop("PickUp", kPickUpTag, plan.pickUp, pickMark, {0.1f, 0.35f, 0.85f, 1}, {0.2f, 0.95f, 0.4f, 1});
        stop("DropOff", kDropOffTag, plan.dropOff, dropMark, {0.85f, 0.2f, 0.15f, 1}, {1.0f, 0.55f, 0.1f, 1});

        if (i < luggage.size()) {
            if (engine::GameObject* crate = luggage[i].get()) {
                crate->transform().setPosition(verge(plan.pickUp, rm::kRoadWidth / 2 + 1.6f));
                crate->transform().setRotation(yawRotation(rm::headingOf(plan.pickUp.direction)));
            }
        }
    }
}

void RouteMapBuilder::registerClass(engine::Registry& registry) {
    registry.add<RouteMapBuilder>("RouteMapBuilder")
        .field("ground", &RouteMapBuilder::ground)
        .field("terrainGreen", &RouteMapBuilder::terrainGreen)
        .field("terrainSnow", &RouteMapBuilder::terrainSnow)
        .field("greenRoads", &RouteMapBuilder::greenRoads)
        .field("snowRoads", &RouteMapBuilder::snowRoads)
        .field("greenTrees", &RouteMapBuilder::greenTrees)
        .field("snowTrees", &RouteMapBuilder::snowTrees)
        .field("village", &RouteMapBuilder::village)
        .field("sea", &RouteMapBuilder::sea)
        .field("levels", &RouteMapBuilder::levels)
        .field("luggage", &RouteMapBuilder::luggage);
}

} // namespace game
