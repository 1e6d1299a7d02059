#include "game/route/RouteMapBuilder.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshData.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Terrain.h"
#include "game/route/RouteMapGeometry.h"
#include "game/route/RouteMapMeshes.h"
#include "game/route/RouteMapTerrain.h"

#include <string>

namespace game {

namespace rm = route_map;
using engine::Color;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr int kTreeTiles = 4; // per side, so distant woods drop out of view in pieces
constexpr const char* kPickUpTag = "pickluggage";
constexpr const char* kDropOffTag = "dropluggage";

// Components get their fields before they join the object: colliders and renderers read them
// when they are enabled.
template <class T, class Setup>
void attach(engine::GameObject& object, Setup&& setup) {
    auto component = std::make_shared<T>();
    setup(*component);
    object.attach(component);
}

void show(engine::GameObject& object, std::shared_ptr<engine::MeshData> mesh, std::shared_ptr<engine::Material> material,
          bool shadows = true) {
    attach<engine::MeshRenderer>(object, [&](engine::MeshRenderer& r) {
        r.mesh = std::move(mesh);
        r.setSharedMaterial(std::move(material));
        r.castShadows = shadows;
    });
}

engine::Quat yawRotation(float degrees) { return engine::angleAxis(degrees, {0, 1, 0}); }

Vec3 verge(const rm::CurvePoint& p, float offset) {
    return p.position + Vec3(p.direction.y, 0, -p.direction.x) * offset;
}

} // namespace

std::shared_ptr<engine::Material> RouteMapBuilder::material(float r, float g, float b, float a) {
    auto m = std::make_shared<engine::Material>(engine::ShaderKind::Lit, Color{r, g, b, a});
    if (a < 1) m->blend = engine::BlendMode::Transparent;
    return m;
}

void RouteMapBuilder::awake() {
    const rm::RouteNetwork network;
    const rm::Terrain terrain = rm::buildTerrain(network);
    painted_ = material(1, 1, 1);
    painted_->setFloat("_Glossiness", 0.1f);

    attach<engine::TerrainCollider>(ground.required(), [&](engine::TerrainCollider& c) { c.heightfield = terrain.heights; });

    auto ground = [&](engine::GameObject& object, std::vector<float> heights, std::vector<Color> colors) {
        attach<engine::Terrain>(object, [&](engine::Terrain& t) {
            t.heightfield = terrain.heights;
            t.colorHeights = std::move(heights);
            t.heightColors = std::move(colors);
        });
    };
    ground(terrainGreen.required(), {-2, 0.6f, 1.5f, 8, 20, 34, 48},
           {{0.55f, 0.5f, 0.38f, 1}, {0.76f, 0.7f, 0.5f, 1}, {0.36f, 0.55f, 0.24f, 1}, {0.3f, 0.5f, 0.2f, 1},
            {0.36f, 0.48f, 0.22f, 1}, {0.45f, 0.42f, 0.36f, 1}, {0.9f, 0.9f, 0.92f, 1}});
    ground(terrainSnow.required(), {-2, 0.6f, 1.5f, 20, 40},
           {{0.5f, 0.5f, 0.52f, 1}, {0.78f, 0.8f, 0.84f, 1}, {0.9f, 0.92f, 0.96f, 1}, {0.93f, 0.95f, 0.98f, 1},
            {0.97f, 0.98f, 1.0f, 1}});

    for (int group = 1; group <= 3; ++group) {
        const auto index = static_cast<size_t>(group - 1);
        if (index < greenRoads.size()) show(greenRoads[index].required(), rm::roadMesh(network, group, rm::RoadPalette::green()), painted_, false);
        if (index < snowRoads.size()) show(snowRoads[index].required(), rm::roadMesh(network, group, rm::RoadPalette::snow()), painted_, false);
    }

    const auto spots = rm::treeSpots(terrain);
    const float tile = rm::kMapSize / kTreeTiles;
    for (int tz = 0; tz < kTreeTiles; ++tz)
        for (int tx = 0; tx < kTreeTiles; ++tx) {
            const Vec2 lo{tx * tile, tz * tile}, hi{(tx + 1) * tile, (tz + 1) * tile};
            const std::string name = "Trees " + std::to_string(tx) + " " + std::to_string(tz);
            for (auto [owner, snow] : {std::pair{&greenTrees, false}, std::pair{&snowTrees, true}}) {
                auto mesh = rm::treeMesh(spots, lo, hi, snow);
                if (!mesh) continue;
                if (engine::GameObject* piece = world().createObject(name, &owner->required()))
                    show(*piece, std::move(mesh), painted_);
            }
        }

    show(village.required(), rm::villageMesh(network, terrain), painted_);

    // The sea: one wide sheet south of the shore, reaching past the edge of the map.
    engine::GameObject& water = sea.required();
    water.transform().setPosition({rm::kMapSize / 2, rm::Terrain::kSeaLevel, -204});
    water.transform().setLocalScale({3000, 1, 460});
    auto seaMaterial = material(0.12f, 0.36f, 0.55f, 0.85f);
    seaMaterial->setFloat("_Glossiness", 0.8f);
    show(water, rm::roadMarkMesh(), seaMaterial, false);

    buildLevels(network);
}

void RouteMapBuilder::buildLevels(const rm::RouteNetwork& network) {
    auto pickMark = material(0.2f, 0.9f, 0.35f, 0.4f);
    auto dropMark = material(1.0f, 0.55f, 0.1f, 0.4f);
    auto mark = rm::roadMarkMesh();
    const float volumeLength = 8;
    for (size_t i = 0; i < levels.size() && i < 12; ++i) {
        engine::GameObject& root = levels[i].required();
        const rm::LevelPlan plan = network.plan(static_cast<int>(i) + 1);

        auto stop = [&](const char* name, const char* tag, const rm::CurvePoint& at, std::shared_ptr<engine::Material> markMaterial,
                        Color sign) {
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

            engine::GameObject& shelter = *world().createObject(std::string(name) + " Shelter", &root);
            shelter.transform().setPosition(verge(at, rm::kRoadWidth / 2 + 3.2f));
            shelter.transform().setRotation(yawRotation(rm::headingOf(at.direction)));
            show(shelter, rm::shelterMesh(sign), painted_);
        };
        stop("PickUp", kPickUpTag, plan.pickUp, pickMark, {0.1f, 0.35f, 0.85f, 1});
        stop("DropOff", kDropOffTag, plan.dropOff, dropMark, {0.85f, 0.2f, 0.15f, 1});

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
