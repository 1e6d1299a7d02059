#pragma once
#include "engine/core/MathTypes.h"

#include <memory>
#include <span>

namespace engine {
class MeshData;
}

namespace game::map {

// `v` turned by `yawDegrees` about y (positive from +z towards +x).
engine::Vec3 turned(engine::Vec3 v, float yawDegrees);
// A colour darkened (k < 1) or lightened, alpha kept.
engine::Color scaled(engine::Color c, float k);

// Collects flat-shaded, vertex-coloured triangles into one mesh. The meshes are built to be drawn:
// they let their arrays go once on the GPU (set cpuCopy to Kept on one a collider reads).
class MeshBuilder {
public:
    MeshBuilder();
    // Front side towards `facing` (the winding is chosen to match).
    void triangle(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Color color, engine::Vec3 facing);
    // a, b, c, d in order round the quad.
    void quad(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec3 d, engine::Color color, engine::Vec3 facing);
    // A convex polygon, corners in order round it. A flat one shares its corners between its
    // triangles (a fan from the first corner); a bent one is drawn as a fan of separate triangles.
    void polygon(std::span<const engine::Vec3> corners, engine::Color color, engine::Vec3 facing);
    // A box turned by `yaw` degrees about y, standing on `base` (centre of its bottom face).
    void box(engine::Vec3 base, engine::Vec3 size, float yaw, engine::Color color);
    // An upright prism of `sides` faces, open at the bottom (a trunk, a post), or with `topRadius` 0 a cone.
    // Its lid is left off where something always covers it (a trunk's top inside a crown).
    enum class Lid { On, Covered };
    void prism(engine::Vec3 base, float radius, float topRadius, float height, int sides, engine::Color color,
               Lid lid = Lid::On);
    bool empty() const;
    std::shared_ptr<engine::MeshData> finish();

private:
    void addVertex(engine::Vec3 p, engine::Vec3 normal, engine::Color color);
    std::shared_ptr<engine::MeshData> mesh_;
};

} // namespace game::map
