#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/MathTypes.h"
#include "game/map/MapMeshes.h"
#include "game/map/RoadNetwork.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Material;
class MeshData;
class World;
}

namespace game::map {

// Scene pieces both map builders make from the generated meshes.

// Components get their fields before they join the object: colliders and renderers read them
// when they are enabled.
template <class T, class Setup>
T& attach(engine::GameObject& object, Setup&& setup) {
    auto component = std::make_shared<T>();
    setup(*component);
    object.attach(component);
    return *component;
}

// Turned `degrees` about the up axis, as the maps measure headings.
engine::Quat yawRotation(float degrees);

// A new object under `parent` at the way's point `at`, `offset` metres to its right, facing along
// the way; null when the parent is on its way out.
engine::GameObject* placedAlong(engine::World& world, engine::GameObject& parent, const std::string& name, const CurvePoint& at,
                                float offset = 0);

// A trigger volume of `size` around `centre` in the object's frame.
void triggerBox(engine::GameObject& object, engine::Vec3 centre, engine::Vec3 size);

// A mesh renderer for `mesh` with one shared material.
void show(engine::GameObject& object, std::shared_ptr<engine::MeshData> mesh, std::shared_ptr<engine::Material> material,
          bool shadows = true);

// A lit material of one colour (blended when it is see-through).
std::shared_ptr<engine::Material> flatMaterial(engine::Color color);

// The height bands of a terrain's look: `heights[k]` metres take `colors[k]`.
struct GroundLook {
    std::vector<float> heights;
    std::vector<engine::Color> colors;
};
// The ground's collider on `collider`, its look on `look` (either may be the same object).
void groundCollider(engine::GameObject& collider, const Terrain& terrain);
void groundLook(engine::GameObject& look, const Terrain& terrain, GroundLook bands, int chunkSamples = 65);

// The trees of `spots` in tiles x tiles pieces under `owner` ("Trees i j"), so distant woods drop
// out of view in pieces; the pieces are on the scenery layer.
void plantTrees(engine::World& world, engine::GameObject& owner, const std::vector<TreeSpot>& spots, float mapSize, int tiles,
                bool snow, const std::shared_ptr<engine::Material>& material);

} // namespace game::map
