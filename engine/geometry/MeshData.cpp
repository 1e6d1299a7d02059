#include "engine/geometry/MeshData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

constexpr float pi = 3.14159265358979f;

uint32_t nextIndex(const MeshData& mesh) { return static_cast<uint32_t>(mesh.positions.size()); }

void addVertex(MeshData& mesh, Vec3 position, Vec3 normal, Vec2 uv) {
    mesh.positions.push_back(position);
    mesh.normals.push_back(normal);
    mesh.uvs.push_back(uv);
}

void addTriangle(MeshData& mesh, uint32_t a, uint32_t b, uint32_t c) {
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// One square face seen from the front: `right` and `up` as a viewer facing it sees them.
// Corners go bottom-left, top-left, top-right, bottom-right, which is clockwise from the front.
void addFace(MeshData& mesh, Vec3 normal, Vec3 right, Vec3 up) {
    uint32_t first = nextIndex(mesh);
    Vec3 centre = normal * 0.5f;
    addVertex(mesh, centre - 0.5f * right - 0.5f * up, normal, {0, 0});
    addVertex(mesh, centre - 0.5f * right + 0.5f * up, normal, {0, 1});
    addVertex(mesh, centre + 0.5f * right + 0.5f * up, normal, {1, 1});
    addVertex(mesh, centre + 0.5f * right - 0.5f * up, normal, {1, 0});
    addTriangle(mesh, first, first + 1, first + 2);
    addTriangle(mesh, first, first + 2, first + 3);
}

// Point on a circle of radius 0.5 at `angle` radians; angle 0 is +z, growing towards +x.
Vec3 circlePoint(float angle) { return {0.5f * std::sin(angle), 0, 0.5f * std::cos(angle)}; }

std::shared_ptr<MeshData> finished(std::shared_ptr<MeshData> mesh) {
    ++mesh->revision;
    return mesh;
}

// Farthest a flat facet spanning `around` radians about the axis and `across` radians the other
// way lies inside a round surface of radius 0.5: its middle, at cos(half) of the radius each way.
float facetGap(float around, float across) { return 0.5f * (1 - std::cos(around * 0.5f) * std::cos(across * 0.5f)); }

std::shared_ptr<MeshData> buildSphere(int segments, int rings);
std::shared_ptr<MeshData> buildCylinder(int segments);

// Coarser spheres and cylinders: half, a third and a quarter of the segments, down to six.
constexpr int coarserSteps[] = {2, 3, 4};

} // namespace

void MeshData::recalculateNormals() {
    normals.assign(positions.size(), Vec3(0));
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // Clockwise winding in a left-handed space: this cross product points out of the front.
        Vec3 face = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (Vec3& normal : normals) {
        float length = glm::length(normal);
        normal = length > 0 ? normal / length : Vec3(0, 1, 0);
    }
    ++revision;
}

const MeshData::ReleasedShape* MeshData::released() const {
    return released_ && released_->revision == revision ? &*released_ : nullptr;
}

bool MeshData::holdsCpuCopy() const { return released() == nullptr; }

size_t MeshData::vertexCount() const {
    const ReleasedShape* shape = released();
    return shape ? shape->vertices : positions.size();
}

size_t MeshData::triangleCount() const {
    const ReleasedShape* shape = released();
    return shape ? shape->triangles : indices.size() / 3;
}

void MeshData::releaseCpuCopy() {
    if (!holdsCpuCopy()) return;
    ReleasedShape shape{revision, boundsMin(), boundsMax(), positions.size(), indices.size() / 3};
    // Swapped with empty vectors: clear() would keep the capacity.
    std::vector<Vec3>().swap(positions);
    std::vector<Vec3>().swap(normals);
    std::vector<Vec2>().swap(uvs);
    std::vector<Vec4>().swap(colors);
    std::vector<uint32_t>().swap(indices);
    released_ = shape;
}

Vec3 MeshData::boundsMin() const {
    if (const ReleasedShape* shape = released()) return shape->boundsMin;
    if (positions.empty()) return Vec3(0);
    Vec3 lowest(std::numeric_limits<float>::max());
    for (const Vec3& p : positions) lowest = glm::min(lowest, p);
    return lowest;
}

Vec3 MeshData::boundsMax() const {
    if (const ReleasedShape* shape = released()) return shape->boundsMax;
    if (positions.empty()) return Vec3(0);
    Vec3 highest(std::numeric_limits<float>::lowest());
    for (const Vec3& p : positions) highest = glm::max(highest, p);
    return highest;
}

std::shared_ptr<MeshData> makeCube() {
    auto mesh = std::make_shared<MeshData>();
    const Vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    addFace(*mesh, z, -x, y);   // back of the cube, seen from +z
    addFace(*mesh, -z, x, y);   // front, facing a default camera
    addFace(*mesh, x, z, y);
    addFace(*mesh, -x, -z, y);
    addFace(*mesh, y, x, z);
    addFace(*mesh, -y, x, -z);
    return finished(mesh);
}

std::shared_ptr<MeshData> makeSphere(int segments, int rings) {
    auto mesh = buildSphere(segments, rings);
    for (int step : coarserSteps) {
        const int fewer = segments / step, fewerRings = std::max(2, rings / step);
        if (fewer < 6) break;
        mesh->levels.push_back({buildSphere(fewer, fewerRings), facetGap(2 * pi / fewer, pi / fewerRings)});
    }
    return mesh;
}

std::shared_ptr<MeshData> makeCylinder(int segments) {
    auto mesh = buildCylinder(segments);
    for (int step : coarserSteps) {
        const int fewer = segments / step;
        if (fewer < 6) break;
        mesh->levels.push_back({buildCylinder(fewer), facetGap(2 * pi / fewer, 0)});
    }
    return mesh;
}

const std::shared_ptr<MeshData>& detailLevel(const std::shared_ptr<MeshData>& mesh, float pixelsPerUnit,
                                             float tolerancePixels) {
    if (!mesh) return mesh;
    const std::shared_ptr<MeshData>* chosen = &mesh;
    for (const MeshLevel& level : mesh->levels) {
        if (level.error * pixelsPerUnit > tolerancePixels) break;
        chosen = &level.mesh;
    }
    return *chosen;
}

namespace {

std::shared_ptr<MeshData> buildSphere(int segments, int rings) {
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    auto mesh = std::make_shared<MeshData>();
    for (int r = 0; r <= rings; ++r) {
        float polar = pi * r / rings; // 0 at the top
        for (int s = 0; s <= segments; ++s) {
            float around = 2 * pi * s / segments;
            Vec3 direction(std::sin(polar) * std::sin(around), std::cos(polar), std::sin(polar) * std::cos(around));
            addVertex(*mesh, 0.5f * direction, direction, {float(s) / segments, 1.0f - float(r) / rings});
        }
    }
    // Seen from outside, growing `s` moves left and growing `r` moves down.
    auto index = [&](int r, int s) { return static_cast<uint32_t>(r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            uint32_t topRight = index(r, s), topLeft = index(r, s + 1);
            uint32_t bottomRight = index(r + 1, s), bottomLeft = index(r + 1, s + 1);
            if (r > 0) addTriangle(*mesh, topLeft, topRight, bottomRight);
            if (r < rings - 1) addTriangle(*mesh, topLeft, bottomRight, bottomLeft);
        }
    }
    return finished(mesh);
}

std::shared_ptr<MeshData> buildCylinder(int segments) {
    segments = std::max(3, segments);
    auto mesh = std::make_shared<MeshData>();
    for (int s = 0; s <= segments; ++s) {
        float around = 2 * pi * s / segments;
        Vec3 rim = circlePoint(around);
        Vec3 normal = rim * 2.0f;
        float u = float(s) / segments;
        addVertex(*mesh, rim + Vec3(0, 1, 0), normal, {u, 1});
        addVertex(*mesh, rim - Vec3(0, 1, 0), normal, {u, 0});
    }
    for (int s = 0; s < segments; ++s) {
        uint32_t topRight = 2 * s, bottomRight = 2 * s + 1, topLeft = 2 * s + 2, bottomLeft = 2 * s + 3;
        addTriangle(*mesh, topLeft, topRight, bottomRight);
        addTriangle(*mesh, topLeft, bottomRight, bottomLeft);
    }
    for (float side : {1.0f, -1.0f}) {
        Vec3 normal(0, side, 0);
        uint32_t centre = nextIndex(*mesh);
        addVertex(*mesh, normal, normal, {0.5f, 0.5f});
        for (int s = 0; s <= segments; ++s) {
            Vec3 rim = circlePoint(2 * pi * s / segments);
            addVertex(*mesh, rim + normal, normal, {0.5f + rim.x, 0.5f + rim.z});
        }
        for (int s = 0; s < segments; ++s) {
            uint32_t here = centre + 1 + s, next = here + 1;
            // From above, the rim runs clockwise; from below it runs the other way.
            if (side > 0) addTriangle(*mesh, centre, here, next);
            else addTriangle(*mesh, centre, next, here);
        }
    }
    return finished(mesh);
}

} // namespace

std::shared_ptr<MeshData> makePlane(int cells) {
    cells = std::max(1, cells);
    auto mesh = std::make_shared<MeshData>();
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
            float u = float(i) / cells, v = float(j) / cells;
            addVertex(*mesh, {-5 + 10 * u, 0, -5 + 10 * v}, {0, 1, 0}, {u, v});
        }
    }
    auto index = [&](int i, int j) { return static_cast<uint32_t>(j * (cells + 1) + i); };
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            // From above x runs right and z runs up the page.
            uint32_t bottomLeft = index(i, j), topLeft = index(i, j + 1);
            uint32_t topRight = index(i + 1, j + 1), bottomRight = index(i + 1, j);
            addTriangle(*mesh, bottomLeft, topLeft, topRight);
            addTriangle(*mesh, bottomLeft, topRight, bottomRight);
        }
    }
    return finished(mesh);
}

std::shared_ptr<MeshData> makeQuad() {
    auto mesh = std::make_shared<MeshData>();
    addFace(*mesh, {0, 0, -1}, {1, 0, 0}, {0, 1, 0});
    // addFace centres the face half a unit along its normal; a quad sits on the origin.
    for (Vec3& p : mesh->positions) p.z = 0;
    return finished(mesh);
}

} // namespace engine
