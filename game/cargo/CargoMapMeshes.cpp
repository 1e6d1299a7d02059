/*
 * Builds the cargo map's props as coloured meshes in their own local space: y is up, the ground is
 * at y = 0 and the origin lies at the prop's foot. Each function fills a MeshBuilder of its own
 * with boxes, prisms or loose faces and returns what finish() gives. They share only constants, so
 * they can be called in any order, and nothing is cached: a caller that wants one mesh for many
 * objects must keep the pointer.
 */
#include "game/cargo/CargoMapMeshes.h"

#include "engine/geometry/MeshData.h"
#include "game/map/MeshBuilder.h"

#include <cmath>

namespace game::cargo_map {

using engine::Color;
using engine::Vec3;
using map::MeshBuilder;

namespace {

constexpr float kTau = 6.2831853f;
const Color kSteel{0.55f, 0.57f, 0.6f, 1};
const Color kDark{0.16f, 0.17f, 0.19f, 1};

} // namespace

// Takes the width of the way to span and sets the posts 1.4 m beyond each edge: for 9 m they stand
// at x = ±5.9 and the roof is 13 m long. Heights stack from `roof`, each box resting on the one
// below.
std::shared_ptr<engine::MeshData> stationMesh(float width) {
    MeshBuilder mesh;
    const float half = width / 2 + 1.4f, roof = 5.6f;
    const Color green{0.1f, 0.55f, 0.25f, 1}, white{0.95f, 0.95f, 0.92f, 1};
    for (float x : {-half, half}) {
        mesh.box({x, 0, 0}, {0.45f, roof, 0.45f}, 0, white);
        mesh.box({x, 0, 0}, {0.9f, 0.4f, 0.9f}, 0, kDark); // footing
    }
    mesh.box({0, roof, 0}, {2 * half + 1.2f, 0.5f, 6}, 0, white);
    mesh.box({0, roof + 0.5f, 0}, {2 * half + 1.2f, 0.35f, 6.2f}, 0, green);
    // The sign over the middle, seen from both ways.
    mesh.box({0, roof + 0.85f, 0}, {3.2f, 1.1f, 0.3f}, 0, green);
    // At 0.34 deep against the sign's 0.3, the white panels stand out 0.02 on both faces, so they
    // don't share a plane with the green.
    mesh.box({-0.6f, roof + 1.1f, 0}, {0.5f, 0.6f, 0.34f}, 0, white);
    mesh.box({0.6f, roof + 1.1f, 0}, {0.5f, 0.6f, 0.34f}, 0, white);
    return mesh.finish();
}

// The posts rise 1.2 above `top`, room for two rows of squares no larger than 0.6.
std::shared_ptr<engine::MeshData> finishGantryMesh(float width) {
    MeshBuilder mesh;
    const float half = width / 2 + 1.2f, top = 5.8f;
    const Color red{0.85f, 0.12f, 0.1f, 1};
    for (float x : {-half, half}) mesh.box({x, 0, 0}, {0.5f, top + 1.2f, 0.5f}, 0, red);
    // The banner: two rows of black and white squares.
    const int squares = static_cast<int>(std::ceil(2 * half / 0.6f));
    // Rounding the count up and then dividing makes the squares fill the span exactly: width 8
    // gives a span of 10.4, 18 squares and a size of about 0.58.
    const float size = 2 * half / static_cast<float>(squares);
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < squares; ++k) {
            const Color c = (k + row) % 2 ? Color{0.05f, 0.05f, 0.05f, 1} : Color{0.97f, 0.97f, 0.97f, 1};
            mesh.box({-half + size * (static_cast<float>(k) + 0.5f), top + size * static_cast<float>(row), 0}, {size, size, 0.2f}, 0, c);
        }
    return mesh.finish();
}

// A flat band at y = 0, in 40 steps of 9 degrees starting at +z; its height above the ground comes
// from where it is placed.
std::shared_ptr<engine::MeshData> ringMesh(float inner, float outer) {
    MeshBuilder mesh;
    const int segments = 40;
    for (int k = 0; k < segments; ++k) {
        const float a0 = kTau * static_cast<float>(k) / segments, a1 = kTau * static_cast<float>(k + 1) / segments;
        const Vec3 d0{std::sin(a0), 0, std::cos(a0)}, d1{std::sin(a1), 0, std::cos(a1)};
        mesh.quad(d0 * inner, d0 * outer, d1 * outer, d1 * inner, Color::white(), {0, 1, 0});
    }
    return mesh.finish();
}

std::shared_ptr<engine::MeshData> flagMesh() {
    MeshBuilder mesh;
    mesh.prism({0, 0, 0}, 0.07f, 0.05f, 7.5f, 6, kSteel);
    // Centred at half its length, so the cloth starts at the pole's axis and flies towards +x.
    mesh.box({0.9f, 6.1f, 0}, {1.8f, 1.2f, 0.05f}, 0, {0.95f, 0.8f, 0.1f, 1});
    return mesh.finish();
}

std::shared_ptr<engine::MeshData> coinMesh() {
    MeshBuilder mesh;
    // A disc in the x/y plane, its faces towards -z and +z.
    const int sides = 16;
    // The centre is at 1.2 and the radius 0.6, so the coin's lowest point hovers 0.6 above the
    // origin.
    const float radius = 0.6f, half = 0.08f, height = 1.2f;
    const Color gold{1.0f, 0.8f, 0.2f, 1}, rim{0.85f, 0.62f, 0.1f, 1};
    const Vec3 centre{0, height, 0};
    for (int k = 0; k < sides; ++k) {
        const float a0 = kTau * static_cast<float>(k) / sides, a1 = kTau * static_cast<float>(k + 1) / sides;
        const Vec3 p0 = centre + Vec3(radius * std::sin(a0), radius * std::cos(a0), 0);
        const Vec3 p1 = centre + Vec3(radius * std::sin(a1), radius * std::cos(a1), 0);
        for (float side : {-1.0f, 1.0f}) {
            const Vec3 z{0, 0, side * half};
            mesh.triangle(centre + z, p0 + z, p1 + z, gold, {0, 0, side});
        }
        // The sum of the two radius vectors points midway between them, giving each rim piece one
        // flat normal. With only two sides they would cancel and leave nothing to normalize.
        const Vec3 out = glm::normalize(p0 + p1 - 2.0f * centre);
        mesh.quad(p0 + Vec3(0, 0, -half), p1 + Vec3(0, 0, -half), p1 + Vec3(0, 0, half), p0 + Vec3(0, 0, half), rim, out);
    }
    return mesh.finish();
}

std::shared_ptr<engine::MeshData> fuelCanMesh() {
    MeshBuilder mesh;
    const Color red{0.8f, 0.08f, 0.06f, 1};
    mesh.box({0, 0.6f, 0}, {0.3f, 0.75f, 0.55f}, 0, red);
    mesh.box({0, 1.35f, 0.05f}, {0.1f, 0.12f, 0.35f}, 0, red);    // handle
    mesh.box({0, 1.35f, -0.2f}, {0.12f, 0.18f, 0.12f}, 0, kDark); // spout
    mesh.box({0, 0, 0}, {0.08f, 0.6f, 0.08f}, 0, kSteel);         // its post
    return mesh.finish();
}

// The arm reaches towards -x, so the post must be turned to bring that side over the road. Post,
// arm and head all derive from the two lamp constants: the arm ends flush with the post's top and
// the head hangs directly beneath it.
std::shared_ptr<engine::MeshData> lampPostMesh() {
    MeshBuilder mesh;
    mesh.prism({0, 0, 0}, 0.11f, 0.08f, kLampHeadHeight + 0.3f, 8, kSteel);
    mesh.box({-kLampReach / 2, kLampHeadHeight + 0.2f, 0}, {kLampReach + 0.1f, 0.1f, 0.1f}, 0, kSteel);
    mesh.box({-kLampReach, kLampHeadHeight - 0.05f, 0}, {0.5f, 0.25f, 0.3f}, 0, kDark);
    return mesh.finish();
}

std::shared_ptr<engine::MeshData> depotMesh() {
    MeshBuilder mesh;
    const Color walls{0.72f, 0.7f, 0.62f, 1}, roof{0.35f, 0.38f, 0.42f, 1}, door{0.3f, 0.32f, 0.36f, 1};
    const Color crate{0.62f, 0.45f, 0.25f, 1}, fence{0.5f, 0.52f, 0.5f, 1};
    // The shed, its open bay facing the yard (+z).
    mesh.box({0, -1, -34}, {30, 9, 16}, 0, walls);
    mesh.box({0, 8, -34}, {31, 0.6f, 17}, 0, roof);
    mesh.box({0, 0, -25.95f}, {8, 6, 0.1f}, 0, door);
    mesh.box({-10, 0, -25.95f}, {6, 5, 0.1f}, 0, door);
    mesh.box({10, 0, -25.95f}, {6, 5, 0.1f}, 0, door);
    // Stacked cargo beside the bay.
    for (int k = 0; k < 6; ++k) {
        // Three columns by two rows, 1.7 apart for crates of 1.5; the integer division picks the
        // row, so k = 4 lands at x = -20.3, z = -12.3. Even k carry a second crate, which staggers
        // the stacks between rows.
        const float x = -22 + 1.7f * static_cast<float>(k % 3), z = -14 + 1.7f * static_cast<float>(k / 3);
        mesh.box({x, 0, z}, {1.5f, 1.5f, 1.5f}, 0, crate);
        if (k % 2 == 0) mesh.box({x, 1.5f, z}, {1.5f, 1.5f, 1.5f}, 8, crate);
    }
    // The yard fence along both sides.
    for (float x : {-26.0f, 26.0f})
        for (int k = 0; k < 10; ++k) mesh.box({x, -0.5f, -20 + 4 * static_cast<float>(k)}, {0.12f, 2.3f, 3.8f}, 0, fence);
    return mesh.finish();
}

} // namespace game::cargo_map
