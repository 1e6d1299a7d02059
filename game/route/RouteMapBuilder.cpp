/*
 * Turns the route data into scene objects in a single pass at awake: terrain first, then roads,
 * trees, village, scenery and sea, then the stops, props and luggage of each level. The road
 * network supplies curves and level plans and the terrain supplies ground heights, so both are
 * made before anything is placed. What belongs to a level is hung under that level's root, and
 * positions along the way are measured on the route of that level's plan. The painted material is
 * shared by trees, village, shelters and warning posts, so it has to exist before any of them is
 * shown.
 */
#include "game/route/RouteMapBuilder.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshData.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "game/guidance/GoalMarker.h"
#include "game/map/MapLayers.h"
#include "game/map/MapObjects.h"
#include "game/menus/Modes_Manager.h"
#include "game/map/MeshBuilder.h"
#include "game/map/TerrainCache.h"
#include "game/route/RouteMapGeometry.h"
#include "game/route/props/GateOpener.h"
#include "game/route/props/LevelEndZone.h"
#include "game/route/props/RainSwitch.h"
#include "game/route/props/RainWeather.h"

#include <algorithm>
#include <string>

namespace game {

namespace rm = route_map;
using engine::Color;
using map::attach;
using map::show;
using map::triggerBox;
using map::yawRotation;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr int kTreeTiles = 4; // per side, so distant woods drop out of view in pieces
constexpr const char* kPickUpTag = "pickluggage";
constexpr const char* kDropOffTag = "dropluggage";


// A positive offset goes to the right of the driving direction, a negative one to the left. No
// terrain height is looked up here, so the point does not follow the ground beside the road.
Vec3 verge(const rm::CurvePoint& p, float offset) { return p.position + map::rightOf(p.direction) * offset; }

// A bus-stop shelter with its sign, its back to the verge, opening towards -x (the road).
std::shared_ptr<engine::MeshData> shelterMesh(Color signColor) {
    map::MeshBuilder mesh;
    const Color frame{0.3f, 0.32f, 0.35f, 1}, glass{0.55f, 0.7f, 0.78f, 1}, bench{0.45f, 0.3f, 0.2f, 1};
    // The y of a box is its underside, not its centre: the 2.5 m corner posts start at 0 and the
    // roof lies on them at 2.5.
    mesh.box({1.0f, 0, 0}, {0.12f, 2.3f, 4.2f}, 0, glass);        // back wall
    mesh.box({0.0f, 0, 2.05f}, {2.1f, 2.3f, 0.1f}, 0, glass);     // side panes
    mesh.box({0.0f, 0, -2.05f}, {2.1f, 2.3f, 0.1f}, 0, glass);
    for (float z : {-2.1f, 2.1f})
        for (float x : {-1.0f, 1.05f}) mesh.box({x, 0, z}, {0.12f, 2.5f, 0.12f}, 0, frame);
    mesh.box({0.0f, 2.5f, 0}, {2.5f, 0.15f, 4.6f}, 0, frame);     // roof
    mesh.box({0.6f, 0.45f, 0}, {0.5f, 0.08f, 3.2f}, 0, bench);
    mesh.prism({-1.2f, 0, -3.0f}, 0.06f, 0.06f, 2.8f, 6, frame);  // sign post
    // The plate runs from 2.2 to 2.9 and so covers the top of the 2.8 m post.
    mesh.box({-1.2f, 2.2f, -3.0f}, {0.08f, 0.7f, 0.7f}, 0, signColor);
    return mesh.finish();
}

} // namespace

// The network and the terrain are locals of this call. The helpers get them by reference and must
// not keep them.
void RouteMapBuilder::awake() {
    const rm::RouteNetwork network;
    const map::Terrain terrain = map::cachedTerrain(network, world().options().cacheDir);
    painted_ = map::flatMaterial(Color::white());
    painted_->setFloat("_Glossiness", 0.1f);

    // The collider and both looks come from the same terrain, so the bus drives on the ground that
    // is seen in either variant.
    map::groundCollider(ground.required(), terrain);
    // The two lists hold equal counts, seven here and five for the snow look; keep them matched
    // when adding an entry.
    map::groundLook(terrainGreen.required(), terrain,
                    {{-2, 0.6f, 1.5f, 8, 20, 34, 48},
                     {{0.55f, 0.5f, 0.38f, 1}, {0.76f, 0.7f, 0.5f, 1}, {0.36f, 0.55f, 0.24f, 1}, {0.3f, 0.5f, 0.2f, 1},
                      {0.36f, 0.48f, 0.22f, 1}, {0.45f, 0.42f, 0.36f, 1}, {0.9f, 0.9f, 0.92f, 1}}});
    map::groundLook(terrainSnow.required(), terrain,
                    {{-2, 0.6f, 1.5f, 20, 40},
                     {{0.5f, 0.5f, 0.52f, 1}, {0.78f, 0.8f, 0.84f, 1}, {0.9f, 0.92f, 0.96f, 1}, {0.93f, 0.95f, 0.98f, 1},
                      {0.97f, 0.98f, 1.0f, 1}}});

    roadPaint_ = map::flatMaterial(Color::white());
    roadPaint_->setFloat("_Glossiness", 0.1f);
    // Road groups count from 1 and the vectors from 0, so group 3 goes to element 2. A scene that
    // lists fewer pieces gets only those.
    for (int group = 1; group <= 3; ++group) {
        const auto index = static_cast<size_t>(group - 1);
        if (index < greenRoads.size() && Modes_Manager::greenMayShow())
            show(greenRoads[index].required(), map::roadMesh(network, group, map::RoadPalette::green()), roadPaint_, false);
        if (index < snowRoads.size() && Modes_Manager::snowMayShow())
            show(snowRoads[index].required(), map::roadMesh(network, group, map::RoadPalette::snow()), roadPaint_, false);
    }

    // Worked out once for both variants, so green and snowy trees stand in the same spots.
    const auto spots = map::treeSpots(terrain, network.data().woods);
    // The set the road choice hides is never drawn in this scene: its roads and trees are left out.
    if (Modes_Manager::greenMayShow()) map::plantTrees(world(), greenTrees.required(), spots, rm::kMapSize, kTreeTiles, false, painted_);
    if (Modes_Manager::snowMayShow()) map::plantTrees(world(), snowTrees.required(), spots, rm::kMapSize, kTreeTiles, true, painted_);

    village.required().layer = map::kSceneryLayer;
    show(village.required(), map::villageMesh(network, terrain), painted_);

    for (const auto& piece : scenery) {
        engine::Transform& at = piece->transform();
        const Vec3 p = at.position();
        at.setPosition({p.x, terrain.heightAt(p.x, p.z), p.z});
    }

    // The sea: one wide sheet south of the shore, reaching past the edge of the map.
    engine::GameObject& water = sea.required();
    // Taking the mark mesh as a unit square, the sheet spans x from -1000 to 2000 and z from -434
    // to 26, which ends short of the coast road, whose southernmost control point lies at z 32.84.
    water.transform().setPosition({rm::kMapSize / 2, terrain.shape.seaLevel, -204});
    water.transform().setLocalScale({3000, 1, 460});
    auto seaMaterial = map::flatMaterial({0.12f, 0.36f, 0.55f, 0.85f});
    seaMaterial->setFloat("_Glossiness", 0.8f);
    show(water, map::roadMarkMesh(), seaMaterial, false);

    buildLevels(network, terrain);
    wetRoadsInRain();
}

// The rain list is read by position: its second entry has to carry the RainWeather. With fewer
// than two entries the roads are left alone.
void RouteMapBuilder::wetRoadsInRain() {
    if (rain.size() < 2) return;
    auto* weather = rain[1]->getComponent<RainWeather>();
    if (!weather) return; // a scene may bring rain of its own look
    // Emptied first so that the list ends up with exactly this builder's road pieces, green ones
    // before snow ones.
    weather->roads.clear();
    for (const auto& road : greenRoads) weather->roads.push_back(road);
    for (const auto& road : snowRoads) weather->roads.push_back(road);
}

void RouteMapBuilder::buildLevels(const rm::RouteNetwork& network, const map::Terrain& terrain) {
    // These two materials and the mesh are made once and shared by the stops of all levels.
    auto pickMark = map::flatMaterial({0.2f, 0.9f, 0.35f, 0.4f});
    auto dropMark = map::flatMaterial({1.0f, 0.55f, 0.1f, 0.4f});
    auto mark = map::roadMarkMesh();
    const float volumeLength = 8;
    // The cap matches the twelve entries of levelRoutes(), which is indexed by i below. plan()
    // counts from 1, so levels[0] takes plan(1) together with levelRoutes()[0].
    for (size_t i = 0; i < levels.size() && i < 12; ++i) {
        engine::GameObject& root = levels[i].required();
        const rm::LevelPlan plan = network.plan(static_cast<int>(i) + 1);

        // Builds one stop. The paint and the goal marker are children of the trigger volume, while
        // the shelter hangs from the level root and so does not depend on the volume.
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
                // A centre of 2 with a height of 4 makes the box stand on the road. Its width of
                // 11 reaches 1 m past each edge of the 9 m road.
                box.center = {0, 2, 0};
                box.size = {rm::kRoadWidth + 2, 4, volumeLength};
            });
            // The root took the volume just now, and the fresh volume takes children.
            engine::GameObject& paint = *world().createObject("Mark", &volume);
            // Lifted 12 cm so that the paint does not lie in the road surface and flicker.
            paint.transform().setLocalPosition({0, 0.12f, 0});
            paint.transform().setLocalScale({rm::kRoadWidth, 1, volumeLength});
            paint.layer = map::kPropsLayer;
            show(paint, mark, markMaterial, false);
            // Seen from afar, as the cargo finish is; it goes out with the spent volume.
            guidance::addGoalMarker(world(), volume, {glow, 3.6f, {-(rm::kRoadWidth / 2 + 1.5f), 0, 2}});

            engine::GameObject& shelter = *world().createObject(std::string(name) + " Shelter", &root);
            // The centre is 4.5 + 3.2 = 7.7 m right of the centreline. The roof reaches 1.25 m
            // back towards the road, which leaves 1.95 m to its edge.
            shelter.transform().setPosition(verge(at, rm::kRoadWidth / 2 + 3.2f));
            shelter.transform().setRotation(yawRotation(rm::headingOf(at.direction)));
            shelter.layer = map::kSceneryLayer;
            show(shelter, shelterMesh(sign), painted_);
        };
        stop("PickUp", kPickUpTag, plan.pickUp, pickMark, {0.1f, 0.35f, 0.85f, 1}, {0.2f, 0.95f, 0.4f, 1});
        stop("DropOff", kDropOffTag, plan.dropOff, dropMark, {0.85f, 0.2f, 0.15f, 1}, {1.0f, 0.55f, 0.1f, 1});

        engine::GameObject* props = world().createObject("Props", &root);
        if (props) buildProps(*props, rm::levelRoutes()[i].props, plan.route, terrain);

        // A short list or an empty reference is allowed: the stop is still built, only no crate is
        // moved.
        if (i < luggage.size()) {
            if (engine::GameObject* crate = luggage[i].get()) {
                // At 4.5 + 1.6 = 6.1 m the crate's origin lies between the road edge and the front
                // of the shelter roof at 6.45 m.
                crate->transform().setPosition(verge(plan.pickUp, rm::kRoadWidth / 2 + 1.6f));
                crate->transform().setRotation(yawRotation(rm::headingOf(plan.pickUp.direction)));
            }
        }
    }
}

// ---------------------------------------------------------------- props

namespace {

const char* templateOf(rm::GateLook look) {
    switch (look) {
    case rm::GateLook::Hinged: return "route_props_gate_hinged";
    case rm::GateLook::Barrier: return "route_props_barrier";
    case rm::GateLook::Sliding: return "route_props_fence_sliding";
    }
    // Reached only with a value outside the enum; a look added there needs its own case above.
    return "";
}

// An object on the way `at` metres along it, `offset` metres to its right, facing along it.
engine::GameObject* placed(engine::World& world, engine::GameObject& parent, const std::string& name,
                           const std::vector<rm::CurvePoint>& way, float at, float offset = 0) {
    return map::placedAlong(world, parent, name, rm::alongRoute(way, at), offset);
}

// A rain switch across the way: a trigger volume with `Switch` (activraain or falserain).
template <class Switch>
void rainSwitch(engine::World& world, engine::GameObject& root, const char* name, const std::vector<rm::CurvePoint>& way, float at,
                const std::vector<RouteMapBuilder::ObjectRef>& rain) {
    engine::GameObject* object = placed(world, root, name, way, at);
    if (!object) return;
    // The box stands on the road and reaches 2 m past each edge, so a bus driving on the verge
    // still crosses it.
    triggerBox(*object, {0, 2.5f, 0}, {rm::kRoadWidth + 4, 5, rm::PropMeasures::rainTriggerLength});
    // The setup takes the base type, so one body serves both switches; a class used here must
    // derive from RainSwitch.
    attach<Switch>(*object, [&](RainSwitch& s) { s.rain = rain; });
}

// A red and white warning post.
std::shared_ptr<engine::MeshData> markerMesh() {
    map::MeshBuilder mesh;
    // The three boxes stack without gaps: white to 0.6, red to 1.0 and white to 1.3 m.
    mesh.box({0, 0, 0}, {0.18f, 0.6f, 0.18f}, 0, {0.95f, 0.95f, 0.95f, 1});
    mesh.box({0, 0.6f, 0}, {0.18f, 0.4f, 0.18f}, 0, {0.85f, 0.1f, 0.08f, 1});
    mesh.box({0, 1.0f, 0}, {0.18f, 0.3f, 0.18f}, 0, {0.95f, 0.95f, 0.95f, 1});
    return mesh.finish();
}

} // namespace

void RouteMapBuilder::buildProps(engine::GameObject& root, const rm::LevelProps& props, const std::vector<rm::CurvePoint>& way,
                                 const map::Terrain& terrain) {
    for (const auto& gate : props.gates) placeGate(root, gate, way);

    rainSwitch<activraain>(world(), root, "RainOn", way, props.rainOn, rain);
    // Level 3, for instance, has -1 and gets no off switch. rainOn has no such test, so an on
    // switch is attempted for every level.
    if (props.rainOff >= 0) rainSwitch<falserain>(world(), root, "RainOff", way, props.rainOff, rain);

    placeHazard(root, "Water", props.water, props.waterSide, way, terrain, true);
    placeHazard(root, "Gully", props.loss, props.lossSide, way, terrain, false);
}

void RouteMapBuilder::placeGate(engine::GameObject& props, const rm::GatePlace& gate, const std::vector<rm::CurvePoint>& way) {
    using M = rm::PropMeasures;
    const engine::ClassInfo* info = world().registry().find(gate.className);
    // Comes out null when the name is not registered, has no create function or makes something
    // other than a GateOpener. This is settled before any gate is placed, so a wrong name leaves
    // the way open instead of blocked by a gate that nothing opens.
    auto component = info && info->create ? std::dynamic_pointer_cast<GateOpener>(info->create()) : nullptr;
    if (!component) {
        engine::Log::error(std::string("RouteMapBuilder: no gate class '") + gate.className + "'");
        return;
    }
    auto gateAt = [&](float at, rm::GateLook look) -> engine::GameObject* {
        const rm::CurvePoint p = rm::alongRoute(way, at);
        return world().instantiate(templateOf(look), p.position, yawRotation(rm::headingOf(p.direction)), &props);
    };
    component->firstGate = ObjectRef(gateAt(gate.at, gate.look));
    // On level 12 `opengate` stands at 800 with a gap of 16, so its second gate, a sliding one,
    // stands at 816.
    if (gate.secondGap > 0) component->secondGate = ObjectRef(gateAt(gate.at + gate.secondGap, gate.secondLook));

    // For a gate at 110 the trigger's centre is at 80 and its 30 m length covers 65 to 95, so it
    // ends 15 m before the gate.
    engine::GameObject* trigger = placed(world(), props, std::string(gate.className) + " Trigger", way, gate.at - M::gateTriggerAhead);
    if (!trigger) return;
    triggerBox(*trigger, {0, 2.5f, 0}, {rm::kRoadWidth + 4, 5, M::gateTriggerLength});
    // The gate references are set before this, so the component already holds them when it is
    // prepared and attached.
    component->prepare(info, true);
    trigger->attach(component);
}

void RouteMapBuilder::placeHazard(engine::GameObject& props, const char* name, float at, float side,
                                  const std::vector<rm::CurvePoint>& way, const map::Terrain& terrain, bool water) {
    using M = rm::PropMeasures;
    // The side has to be +1 or -1, as it scales the whole offset. The centre lies 7.5 + 10 = 17.5
    // m out, so the zone covers 7.5 to 27.5 m from the centreline.
    const float offset = side * (M::hazardFrom + M::hazardWidth / 2);
    engine::GameObject* zone = placed(world(), props, name, way, at, offset);
    if (!zone) return;
    // The surface follows the ground a hand's breadth above it (a flooded meadow, a muddy
    // gully floor); the volume reaches from below the lowest ground to well over a bus's roof.
    engine::Transform& frame = zone->transform();
    // Takes a point in the zone's own frame and gives the ground height relative to the zone's
    // origin, ready to use as a local y. That holds as long as the zone is only turned about the
    // vertical and not scaled.
    auto groundAt = [&](float x, float z) {
        const Vec3 p = frame.transformPoint({x, 0, z});
        return terrain.heightAt(p.x, p.z) - frame.position().y;
    };
    constexpr int kCells = 8;
    map::MeshBuilder surface;
    // Starting values beyond any ground height, so the first corner replaces both.
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j) {
            // Maps grid steps 0 to 8 onto -10 to 10 m across and -14 to 14 m along, in cells of
            // 2.5 by 3.5 m. It also widens lowest and highest, so the volume can be sized only
            // after the loops. Neighbouring cells work out the same height for a shared corner,
            // which keeps the surface closed.
            auto corner = [&](int u, int v) {
                const float x = (float(u) / kCells - 0.5f) * M::hazardWidth, z = (float(v) / kCells - 0.5f) * M::hazardLength;
                const float y = groundAt(x, z);
                lowest = std::min(lowest, y);
                highest = std::max(highest, y);
                return Vec3{x, y + 0.08f, z};
            };
            surface.quad(corner(i, j), corner(i + 1, j), corner(i + 1, j + 1), corner(i, j + 1), Color::white(), {0, 1, 0});
        }
    // With ground from -0.5 to 1.5 the volume runs from -1.5 to 8.5: 10 m high, centred at 3.5.
    const float bottom = lowest - 1, top = highest + 7;
    triggerBox(*zone, {0, (bottom + top) / 2, 0}, {M::hazardWidth, top - bottom, M::hazardLength});
    if (water) {
        attach<watertrigger>(*zone, [&](watertrigger& w) { w.endgame = endgame; });
    } else {
        attach<DeathController>(*zone, [&](DeathController& d) {
            d.endgame = endgame;
            d.Steer = steer;
        });
    }
    // The water material stands for the whole set: once it exists, the gully material and the
    // marker mesh are taken as made too. Fill all three together.
    if (!hazardLooks_.water) {
        hazardLooks_.water = map::flatMaterial({0.14f, 0.38f, 0.55f, 0.85f});
        hazardLooks_.water->setFloat("_Glossiness", 0.85f);
        hazardLooks_.gully = map::flatMaterial({0.16f, 0.12f, 0.09f, 1});
        hazardLooks_.gully->setFloat("_Glossiness", 0.05f);
        hazardLooks_.marker = markerMesh();
    }
    show(*world().createObject("Surface", zone), surface.finish(), water ? hazardLooks_.water : hazardLooks_.gully, false);
    if (water) return;
    // Red and white posts along the gully's road side warn the driver.
    const float postSide = -side * M::hazardWidth / 2;
    for (int k = 0; k < 5; ++k) {
        engine::GameObject& post = *world().createObject("Marker", zone);
        // Gives -12, -6, 0, 6 and 12: posts 6 m apart, the outer ones 2 m in from the ends.
        const float along = -M::hazardLength / 2 + 2 + k * (M::hazardLength - 4) / 4;
        const Vec3 foot = frame.transformPoint({postSide, 0, along});
        post.transform().setLocalPosition({postSide, terrain.heightAt(foot.x, foot.z) - frame.position().y, along});
        post.layer = map::kSmallPropsLayer;
        show(post, hazardLooks_.marker, painted_);
    }
}

void RouteMapBuilder::registerClass(engine::Registry& registry) {
    // Only the references a scene provides are registered. The materials and hazard looks stay out
    // because they are made while building.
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
        .field("luggage", &RouteMapBuilder::luggage)
        .field("rain", &RouteMapBuilder::rain)
        .field("endgame", &RouteMapBuilder::endgame)
        .field("steer", &RouteMapBuilder::steer)
        .field("scenery", &RouteMapBuilder::scenery);
}

} // namespace game
