#include "engine/physics/MeshCollider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletConvert.h"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

namespace engine {

namespace {

// The triangle arrays a concave mesh shape reads from; they must outlive the shape.
struct TriangleStorage {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
};

} // namespace

ShapeBuild MeshCollider::buildShape(const Vec3& scale) const {
    ShapeBuild build;
    if (mesh && !mesh->holdsCpuCopy()) {
        Log::error("MeshCollider on '" + gameObject().path() + "': its mesh let its arrays go once drawn; it collides with nothing");
        return build;
    }
    if (!mesh || mesh->positions.empty()) return build;
    // Bullet cannot move triangle soups: on a body the hull stands in for the mesh.
    bool hull = convex || attachedRigidbody() != nullptr || mesh->indices.size() < 3;
    if (hull) {
        auto shape = std::make_unique<btConvexHullShape>();
        for (const Vec3& p : mesh->positions) shape->addPoint(toBt(p * scale), false);
        shape->optimizeConvexHull();
        // Bullet pads hulls by their margin; keep that padding to a centimetre.
        shape->setMargin(0.01f);
        shape->recalcLocalAabb();
        build.shape = std::move(shape);
        return build;
    }
    auto storage = std::make_shared<TriangleStorage>();
    storage->vertices.reserve(mesh->positions.size() * 3);
    for (const Vec3& p : mesh->positions) {
        Vec3 q = p * scale;
        storage->vertices.insert(storage->vertices.end(), {q.x, q.y, q.z});
    }
    size_t triangles = mesh->indices.size() / 3;
    storage->indices.assign(mesh->indices.begin(), mesh->indices.begin() + static_cast<long>(triangles * 3));
    storage->array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(triangles), storage->indices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(mesh->positions.size()), storage->vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
    build.shape = std::make_unique<btBvhTriangleMeshShape>(storage->array.get(), true);
    build.storage = storage;
    return build;
}

} // namespace engine
