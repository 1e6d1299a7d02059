/*
 * Builds a map's visible pieces from its road network and terrain: road surfaces with markings,
 * trees, village houses and a flat mark. The mesh functions gather faces in a MeshBuilder of their
 * own and return the finished mesh, with no state kept between calls. Trees take three steps:
 * treeSpots picks the places, treeShape makes a shape and treePose sets it on a spot. Trees and
 * houses draw from seeded generators in sequence, so an added, dropped or moved draw changes the
 * ones that come after it.
 */
#include "game/map/MapMeshes.h"

#include "engine/geometry/Heightfield.h"
#include "engine/geometry/MeshData.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <cmath>
#include <random>

namespace game::map {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

// ---------------------------------------------------------------- roads

RoadPalette RoadPalette::green() {
    return {{0.22f, 0.22f, 0.24f, 1}, {0.47f, 0.43f, 0.36f, 1}, {0.93f, 0.93f, 0.9f, 1}, {0.96f, 0.82f, 0.25f, 1}};
}

RoadPalette RoadPalette::snow() {
    return {{0.40f, 0.41f, 0.44f, 1}, {0.93f, 0.95f, 0.98f, 1}, {0.80f, 0.81f, 0.82f, 1}, {0.85f, 0.78f, 0.45f, 1}};
}

namespace {

// A strip alongside the centreline from `inner` to `outer` metres right of it (negative: left),
// `lift` above the road surface, between two distances.
void strip(MeshBuilder& mesh, const RoadCurve& road, float from, float to, float inner, float outer, float lift, Color color,
           const MapArea& area) {
    const float step = 2;
    // Two-metre pieces follow the bends and the last is cut short: 0 to 5 gives 0-2, 2-4 and 4-5.
    // The small margin keeps rounding from adding a sliver at the end.
    for (float s = from; s < to - 1e-3f; s += step) {
        const float e = std::min(s + step, to);
        const CurvePoint a = road.at(s), b = road.at(e);
        // A piece is kept or dropped whole by its starting point on the centreline, so it can run
        // past the area's edge instead of being cut there.
        if (!area.contains({a.position.x, a.position.z})) continue;
        // Each end is offset by its own sideways direction, so consecutive pieces share an edge
        // and leave no gap in a bend.
        const Vec3 ra = rightOf(a.direction), rb = rightOf(b.direction);
        const Vec3 la{0, lift, 0};
        mesh.quad(a.position + ra * inner + la, b.position + rb * inner + la, b.position + rb * outer + la,
                  a.position + ra * outer + la, color, {0, 1, 0});
    }
}

// Markings stop short of every junction, where the roads' surfaces overlap.
std::vector<Vec2> junctions(const RoadNetwork& network) {
    // Road ends are what is gathered: where a road ends against another, that end also marks the
    // spot for the road running through. A dead end counts as well, and each road needs at least
    // one control point.
    std::vector<Vec2> out;
    for (const RoadCurve& road : network.roads()) {
        const auto& pts = road.data().points;
        out.push_back({pts.front().x, pts.front().z});
        out.push_back({pts.back().x, pts.back().z});
    }
    return out;
}

bool nearJunction(const std::vector<Vec2>& spots, const CurvePoint& p, float clearance) {
    for (const Vec2& j : spots)
        if (glm::length(Vec2(p.position.x, p.position.z) - j) < clearance) return true;
    return false;
}

// Calls `draw(from, to)` for each longest run of whole metres along `length` whose every metre
// `covered(s)` takes (the metre from s to s + 1).
template <class Covered, class Draw>
void forEachRun(float length, const Covered& covered, const Draw& draw) {
    // `start` is -1 while no run is open. Steps are whole metres, so a remainder is left bare: a
    // length of 10.6 covered throughout gives one run from 0 to 10.
    float start = -1;
    float s = 0;
    for (; s + 1 <= length; s += 1) {
        if (covered(s)) {
            if (start < 0) start = s;
        } else if (start >= 0) {
            draw(start, s);
            start = -1;
        }
    }
    if (start >= 0) draw(start, s);
}

} // namespace

std::shared_ptr<engine::MeshData> roadMesh(const RoadNetwork& network, int group, const RoadPalette& palette,
                                           const MapArea& area) {
    MeshBuilder mesh;
    const auto spots = junctions(network);
    // The index counts the roads of every group, so a road's height step does not depend on the
    // group being drawn: road 0 lies 0.05 m up, road 10 lies 0.11 m up.
    for (size_t r = 0; r < network.roads().size(); ++r) {
        const RoadCurve& road = network.roads()[r];
        if (road.data().group != group) continue;
        const float half = road.width() / 2;
        // Each road a little higher than the one before, so overlapping junctions never flicker.
        const float lift = 0.05f + 0.006f * static_cast<float>(r);
        const float length = road.length();
        strip(mesh, road, 0, length, -half, half, lift, palette.asphalt, area);
        // The shoulders lie 2 cm under their own asphalt and share its edge line, so the two
        // surfaces do not compete in depth.
        strip(mesh, road, 0, length, half, half + 1.2f, lift - 0.02f, palette.shoulder, area);
        strip(mesh, road, 0, length, -half - 1.2f, -half, lift - 0.02f, palette.shoulder, area);
        // Edge lines and the dashed centre line stop at junctions, metre by metre; each run of
        // metres they cover is one strip, as few triangles as the asphalt's.
        const auto clear = [&](float s) { return !nearJunction(spots, road.at(s + 0.5f), road.width() + 4); };
        // Lines lie 0.012 m over their own asphalt, which is two of the height steps between
        // roads; at a junction, the asphalt of a later road could reach or cover them.
        forEachRun(length, clear, [&](float from, float to) {
            strip(mesh, road, from, to, half - 0.45f, half - 0.3f, lift + 0.012f, palette.edgeLine, area);
            strip(mesh, road, from, to, -half + 0.3f, -half + 0.45f, lift + 0.012f, palette.edgeLine, area);
        });
        // Three metres painted and six left bare, counted from the road's start: 0-3, 9-12, 18-21.
        // A junction's clearance can shorten a dash.
        const auto dashed = [&](float s) { return std::fmod(s, 9.0f) < 3 && clear(s); };
        forEachRun(length, dashed, [&](float from, float to) {
            strip(mesh, road, from, to, -0.08f, 0.08f, lift + 0.012f, palette.centreLine, area);
        });
    }
    // Null tells the caller that no road of this group has a piece in the area.
    return mesh.empty() ? nullptr : mesh.finish();
}

// ---------------------------------------------------------------- trees

std::vector<TreeSpot> treeSpots(const Terrain& terrain, const WoodsShape& woods) {
    // A cell turned down by the patch test uses three draws and a planted one six, so a change to
    // the ground or to a limit also shifts the trees after it.
    std::mt19937 rng(woods.seed);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<TreeSpot> spots;
    const float spacing = woods.spacing;
    const float size = terrain.size;
    for (float z = 20; z < size - 10; z += spacing)
        for (float x = 10; x < size - 10; x += spacing) {
            // The shift is at most 0.45 of the spacing each way, which hides the grid yet keeps
            // neighbours apart: at a spacing of 11 it is 4.95 m, leaving at least 1.1 m between
            // them.
            const float px = x + (unit(rng) - 0.5f) * spacing * 0.9f;
            const float pz = z + (unit(rng) - 0.5f) * spacing * 0.9f;
            // Patches: woods where a slow wave is high, single trees elsewhere.
            const float wood = 0.5f + 0.5f * std::sin(px * 0.013f + 1.7f) * std::cos(pz * 0.011f - 0.4f) +
                               0.25f * std::sin(px * 0.041f + pz * 0.037f);
            // The clamp leaves about 3 in 100 cells to be tried in the open and drops about 1 in
            // 10 in the thickest wood.
            if (unit(rng) > std::clamp(wood, 0.03f, 0.9f)) continue;
            if (terrain.distanceToRoad(px, pz) < woods.clearance) continue;
            const float h = terrain.heightAt(px, pz);
            if (h < terrain.shape.seaLevel + 0.8f || h > woods.treeLine) continue;
            const Vec3 n = terrain.heights->normal(px, pz);
            // The y of a unit normal is the cosine of the slope, so ground steeper than about 37
            // degrees stays bare.
            if (n.y < 0.8f) continue;
            // Braces fix the order of the draws from left to right. Sizes run from 0.75 to 1.35,
            // and the base is sunk 0.2 m so the trunk does not hang over sloping ground.
            spots.push_back({{px, h - 0.2f, pz}, 0.75f + 0.6f * unit(rng), unit(rng) < 0.7f, static_cast<int>(unit(rng) * 3)});
        }
    return spots;
}

std::shared_ptr<engine::MeshData> treeShape(bool conifer, int shade, bool snow) {
    static constexpr Color kGreens[3] = {{0.16f, 0.36f, 0.16f, 1}, {0.22f, 0.45f, 0.18f, 1}, {0.30f, 0.50f, 0.20f, 1}};
    static constexpr Color kSnowy[3] = {{0.82f, 0.87f, 0.90f, 1}, {0.72f, 0.80f, 0.78f, 1}, {0.90f, 0.93f, 0.96f, 1}};
    const Color trunk{0.36f, 0.25f, 0.16f, 1};
    // `shade` indexes both palettes unchecked and must be 0, 1 or 2.
    const Color crown = snow ? kSnowy[shade] : kGreens[shade];
    const Vec3 base{0};
    // The trunk's top is inside the crown, and the broad crown's lower lid under its upper part:
    // never seen, left out.
    using Lid = MeshBuilder::Lid;
    MeshBuilder mesh;
    if (conifer) {
        mesh.prism(base, 0.3f, 0.22f, 2.2f, 5, trunk, Lid::Covered);
        // The cones overlap, from 1.6 to 7.1 m and from 4.2 to 8.2 m, and the lower one swallows
        // the trunk's top at 2.2 m. Raising it above that would show the trunk's missing lid.
        mesh.prism(base + Vec3(0, 1.6f, 0), 2.6f, 0, 5.5f, 7, crown);
        mesh.prism(base + Vec3(0, 4.2f, 0), 1.8f, 0, 4.0f, 7, scaled(crown, 1.08f));
    } else {
        mesh.prism(base, 0.32f, 0.25f, 3.0f, 5, trunk, Lid::Covered);
        // This part ends at 4.0 m with radius 2.8, exactly where and as wide as the upper part
        // begins; the two must change together or the missing lid shows.
        mesh.prism(base + Vec3(0, 2.4f, 0), 2.2f, 2.8f, 1.6f, 7, crown, Lid::Covered);
        mesh.prism(base + Vec3(0, 4.0f, 0), 2.8f, 1.2f, 2.2f, 7, scaled(crown, 1.1f));
    }
    return mesh.finish();
}

engine::Mat4 treePose(const TreeSpot& spot) {
    // The scale applies before the move, so a tree grows from its foot and the foot stays on the
    // spot's base.
    return glm::scale(glm::translate(engine::Mat4(1), spot.base), Vec3(spot.size));
}

// ---------------------------------------------------------------- villages

namespace {

void house(MeshBuilder& mesh, Vec3 base, float yaw, Vec3 size, Color walls, Color roof) {
    const float sink = 1.2f; // walls reach into the ground on uneven plots
    // The box starts lower by `sink` and is taller by as much, so the wall tops stay at size.y
    // above the base.
    mesh.box(base - Vec3(0, sink, 0), {size.x, size.y + sink, size.z}, yaw, walls);
    // A door and two windows on the road side (local -z).
    const Color dark{0.18f, 0.2f, 0.24f, 1}, glass{0.45f, 0.6f, 0.72f, 1};
    auto front = [&](float x, float y, float w, float h, Color c) {
        // Half of the panel's 0.1 m depth puts its back flush with the wall and its face in front
        // of it, clear of the wall's own surface.
        const Vec3 at = base + turned({x, y, -size.z / 2 - 0.05f}, yaw);
        mesh.box(at, {w, h, 0.1f}, yaw, c);
    };
    front(0, 0, 1.1f, 2.1f, dark);
    front(-size.x * 0.3f, 1.2f, 1.3f, 1.1f, glass);
    front(size.x * 0.3f, 1.2f, 1.3f, 1.1f, glass);
    // Gable roof along local x, a little wider than the walls.
    const float rise = size.z * 0.45f, ox = size.x / 2 + 0.4f, oz = size.z / 2 + 0.5f;
    auto at = [&](float x, float y, float z) { return base + turned({x, y, z}, yaw); };
    const float eaves = size.y;
    const Vec3 ridgeA = at(-ox, eaves + rise, 0), ridgeB = at(ox, eaves + rise, 0);
    // The slope passes a little over the wall tops, about 0.21 m for a house 6 m deep. Its lower
    // edge hangs 0.5 m out and 0.2 m below them, which hides that gap.
    const Vec3 frontA = at(-ox, eaves - 0.2f, -oz), frontB = at(ox, eaves - 0.2f, -oz);
    const Vec3 backA = at(-ox, eaves - 0.2f, oz), backB = at(ox, eaves - 0.2f, oz);
    // The last argument points out of the slope and has to turn with the house just as the corners
    // do.
    mesh.quad(frontA, ridgeA, ridgeB, frontB, roof, turned({0, 1, -1}, yaw));
    mesh.quad(backA, backB, ridgeB, ridgeA, scaled(roof, 0.85f), turned({0, 1, 1}, yaw));
    const Vec3 gableA1 = at(-size.x / 2, eaves, -size.z / 2), gableA2 = at(-size.x / 2, eaves, size.z / 2);
    const Vec3 gableB1 = at(size.x / 2, eaves, -size.z / 2), gableB2 = at(size.x / 2, eaves, size.z / 2);
    // The gable's tip stops 0.2 m below the ridge so that it does not poke through the roof.
    mesh.triangle(gableA1, gableA2, at(-size.x / 2, eaves + rise - 0.2f, 0), scaled(walls, 0.9f), turned({-1, 0, 0}, yaw));
    mesh.triangle(gableB1, gableB2, at(size.x / 2, eaves + rise - 0.2f, 0), scaled(walls, 0.9f), turned({1, 0, 0}, yaw));
}

} // namespace

std::shared_ptr<engine::MeshData> villageMesh(const RoadNetwork& network, const Terrain& terrain) {
    const std::vector<Village>& villages = network.data().villages;
    const float mapSize = terrain.size;
    static constexpr Color kWalls[] = {{0.93f, 0.89f, 0.78f, 1}, {0.96f, 0.96f, 0.94f, 1}, {0.93f, 0.83f, 0.55f, 1},
                                       {0.70f, 0.80f, 0.88f, 1}, {0.80f, 0.50f, 0.38f, 1}, {0.85f, 0.75f, 0.65f, 1}};
    static constexpr Color kRoofs[] = {{0.55f, 0.18f, 0.14f, 1}, {0.35f, 0.25f, 0.2f, 1}, {0.3f, 0.32f, 0.36f, 1}};
    std::mt19937 rng(77123u);
    std::uniform_real_distribution<float> unit(0, 1);
    MeshBuilder mesh;
    std::vector<Vec2> placed;
    for (const RoadCurve& road : network.roads())
        for (float s = 10; s < road.length() - 10; s += 19) {
            const CurvePoint p = road.at(s);
            const Vec2 at{p.position.x, p.position.z};
            bool inVillage = false;
            // The road point is tested, not the house, so a house may stand somewhat outside the
            // village's radius.
            for (const Village& v : villages) inVillage = inVillage || glm::length(at - v.centre) < v.radius;
            if (!inVillage) continue;
            for (float side : {1.0f, -1.0f}) {
                // About three plots in ten stay empty, which breaks up the even 19 m rhythm along
                // the road.
                if (unit(rng) > 0.7f) continue;
                const Vec3 size{7 + 3 * unit(rng), 3 + 2 * unit(rng), 6 + 2 * unit(rng)};
                // The offset is to the house's centre: a road 9 m wide and a house 6 m deep give
                // at least 4.5 + 9 + 3 = 16.5 m, leaving 9 m between the asphalt and the front
                // wall.
                const float offset = road.width() / 2 + 9 + size.z / 2 + 4 * unit(rng);
                const Vec3 centre = p.position + rightOf(p.direction) * (side * offset);
                const Vec2 c{centre.x, centre.z};
                // The y of `c` holds the map's z, so the margins are 20 m on three sides and 30 m
                // at low z.
                if (c.x < 20 || c.y < 30 || c.x > mapSize - 20 || c.y > mapSize - 20) continue;
                // Clear of every road and of the neighbours.
                if (terrain.distanceToRoad(c.x, c.y) < road.width() / 2 + 4 + std::max(size.x, size.z) / 2) continue;
                bool crowded = false;
                for (const Vec2& q : placed) crowded = crowded || glm::length(q - c) < 13;
                if (crowded) continue;
                // Front door towards the road.
                const float yaw = headingOf(p.direction * side) + 90;
                // The lowest of the four corners sets the floor, so higher ground buries part of a
                // wall and no corner is left hanging.
                float ground = 1e9f;
                for (float dx : {-0.5f, 0.5f})
                    for (float dz : {-0.5f, 0.5f}) {
                        const Vec3 k = centre + turned({dx * size.x, 0, dz * size.z}, yaw);
                        ground = std::min(ground, terrain.heightAt(k.x, k.z));
                    }
                if (ground < terrain.shape.seaLevel + 0.5f) continue;
                // Noted only once the plot has passed all the tests, so a rejected plot does not
                // keep later houses away.
                placed.push_back(c);
                // The factors sit just under the array sizes, six walls and three roofs, so even a
                // draw of 1 gives a last index of 5 or 2; they must change with the arrays.
                house(mesh, {centre.x, ground, centre.z}, yaw, size, kWalls[static_cast<int>(unit(rng) * 5.99f)],
                      kRoofs[static_cast<int>(unit(rng) * 2.99f)]);
            }
        }
    return mesh.finish();
}

// ---------------------------------------------------------------- marks

std::shared_ptr<engine::MeshData> roadMarkMesh() {
    MeshBuilder mesh;
    // One metre a side and centred on the origin, so a scale put on the mark is its size in
    // metres.
    mesh.quad({-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, Color::white(), {0, 1, 0});
    return mesh.finish();
}

} // namespace game::map
