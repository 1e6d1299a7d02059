#include "engine/physics/TerrainCollider.h"

#include "engine/physics/BulletConvert.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

namespace engine {

ShapeBuild TerrainCollider::buildShape(const Vec3& scale) const {
    ShapeBuild build;
    if (!heightfield || heightfield->resolution < 2 ||
        heightfield->heights.size() < static_cast<size_t>(heightfield->resolution) * heightfield->resolution)
        return build;
    const Heightfield& hf = *heightfield;
    float low = hf.minHeight(), high = hf.maxHeight();
    if (high - low < 1e-3f) high = low + 1e-3f; // Bullet wants some height range
    auto shape = std::make_unique<btHeightfieldTerrainShape>(hf.resolution, hf.resolution, hf.heights.data(), low, high, 1, false);
    float cellX = hf.size.x / static_cast<float>(hf.resolution - 1);
    float cellZ = hf.size.z / static_cast<float>(hf.resolution - 1);
    shape->setLocalScaling(btVector3(cellX * scale.x, scale.y, cellZ * scale.z));
    shape->buildAccelerator();
    // Bullet centres the grid on its bounding box; sample (0, 0) belongs at the object's origin.
    build.offset = Vec3(hf.size.x * 0.5f, (low + high) * 0.5f, hf.size.z * 0.5f) * scale;
    build.shape = std::move(shape);
    build.storage = heightfield; // the shape reads the heights in place
    return build;
}

} // namespace engine
