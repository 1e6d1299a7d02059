/*
 * Turns generated meshes, terrain and tree spots into scene objects. The small helpers fill in a
 * collider, renderer or ground look through attach, which sets the fields before the object
 * receives the component. plantTrees goes further: it builds the shared tree shapes once, sorts
 * the spots into square tiles and gives a tile that has trees its own object.
 */
#include "game/map/MapObjects.h"

#include "engine/core/World.h"
#include "engine/geometry/MeshData.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshInstances.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Terrain.h"
#include "game/map/MapLayers.h"

#include <string>

namespace game::map {

using engine::Vec2;

engine::Quat yawRotation(float degrees) { return engine::angleAxis(degrees, {0, 1, 0}); }

engine::GameObject* placedAlong(engine::World& world, engine::GameObject& parent, const std::string& name, const CurvePoint& at,
                                float offset) {
    engine::GameObject* object = world.createObject(name, &parent);
    if (!object) return nullptr;
    // The offset runs along rightOf the way's direction, so a negative one puts the object to the
    // left of the way.
    object->transform().setPosition(at.position + rightOf(at.direction) * offset);
    object->transform().setRotation(yawRotation(headingOf(at.direction)));
    return object;
}

void triggerBox(engine::GameObject& object, engine::Vec3 centre, engine::Vec3 size) {
    attach<engine::BoxCollider>(object, [&](engine::BoxCollider& box) {
        box.isTrigger = true;
        box.center = centre;
        box.size = size;
    });
}

void show(engine::GameObject& object, std::shared_ptr<engine::MeshData> mesh, std::shared_ptr<engine::Material> material,
          bool shadows) {
    attach<engine::MeshRenderer>(object, [&](engine::MeshRenderer& r) {
        r.mesh = std::move(mesh);
        r.setSharedMaterial(std::move(material));
        r.castShadows = shadows;
    });
}

std::shared_ptr<engine::Material> flatMaterial(engine::Color color) {
    auto m = std::make_shared<engine::Material>(engine::ShaderKind::Lit, color);
    // An alpha of 1 leaves the material's default blend mode alone; 0.99 is already drawn blended.
    if (color.a < 1) m->blend = engine::BlendMode::Transparent;
    return m;
}

void groundCollider(engine::GameObject& collider, const Terrain& terrain) {
    attach<engine::TerrainCollider>(collider, [&](engine::TerrainCollider& c) { c.heightfield = terrain.heights; });
}

void groundLook(engine::GameObject& look, const Terrain& terrain, GroundLook bands, int chunkSamples) {
    attach<engine::Terrain>(look, [&](engine::Terrain& t) {
        // The same heights go to groundCollider, so the ground that is seen and the ground that is
        // driven on agree.
        t.heightfield = terrain.heights;
        t.colorHeights = std::move(bands.heights);
        t.heightColors = std::move(bands.colors);
        t.chunkSamples = chunkSamples;
    });
}

void plantTrees(engine::World& world, engine::GameObject& owner, const std::vector<TreeSpot>& spots, float mapSize, int tiles,
                bool snow, const std::shared_ptr<engine::Material>& material) {
    // Six tree shapes stand for the whole wood; each tile holds their poses.
    constexpr int kShades = 3;
    std::shared_ptr<engine::MeshData> shapes[2][kShades];
    for (int conifer = 0; conifer < 2; ++conifer)
        for (int shade = 0; shade < kShades; ++shade) shapes[conifer][shade] = treeShape(conifer == 1, shade, snow);
    // Side of one tile in metres: a 1000 m map in 4 tiles gives 250. tiles must be at least 1.
    const float tile = mapSize / static_cast<float>(tiles);
    std::vector<engine::Mat4> poses[2][kShades];
    for (int tz = 0; tz < tiles; ++tz)
        for (int tx = 0; tx < tiles; ++tx) {
            const Vec2 lo{tx * tile, tz * tile}, hi{(tx + 1) * tile, (tz + 1) * tile};
            // The lists are reused from tile to tile; without clearing them, a tile would repeat
            // the trees of those before it.
            for (auto& kind : poses)
                for (auto& shade : kind) shade.clear();
            bool any = false;
            for (const TreeSpot& t : spots) {
                // Low bounds belong to the tile and high bounds to the next one, so a tree on a
                // shared border is planted once. With 250 m tiles, x = 250 falls in tile 1. A tree
                // at or beyond mapSize gets no tile.
                if (t.base.x < lo.x || t.base.x >= hi.x || t.base.z < lo.y || t.base.z >= hi.y) continue;
                // The shade is used as an index unchecked, so it has to be 0..2.
                poses[t.conifer ? 1 : 0][t.shade].push_back(treePose(t));
                any = true;
            }
            // Open country and sea make no empty objects.
            if (!any) continue;
            engine::GameObject* piece = world.createObject("Trees " + std::to_string(tx) + " " + std::to_string(tz), &owner);
            if (!piece) continue;
            piece->layer = kSceneryLayer;
            attach<engine::MeshInstances>(*piece, [&](engine::MeshInstances& wood) {
                wood.material = material;
                for (int conifer = 0; conifer < 2; ++conifer)
                    for (int shade = 0; shade < kShades; ++shade) wood.add(shapes[conifer][shade], poses[conifer][shade]);
            });
        }
}

} // namespace game::map
