/*
 * Draws a heading-up map from data handed in beforehand. setRoads() and setWay() keep thinned
 * copies of the points, and setView() stores the vehicle's place, heading and progress. draw()
 * turns these into widget positions through toWidget(), cuts lines at the map's square and only
 * then applies the layout's screen transform. Roads go in first, then the way, the objective's
 * mark and the vehicle.
 */
#include "game/guidance/Minimap.h"

#include "engine/core/Registry.h"
#include "engine/ui/UiDrawList.h"

#include <algorithm>
#include <cmath>

namespace game::guidance {

using engine::Vec2;
using engine::Vec3;

namespace {

constexpr size_t kThinning = 5;        // every fifth point of a road's 1 m samples
constexpr float kRoadWidth = 5;        // reference-canvas units
constexpr float kWayWidth = 4;
constexpr float kMarkSize = 11;
constexpr float kVehicleSize = 12;
constexpr float kEdgeShare = 0.9f;     // a mark held at the edge stays this share of the way out

void thinInto(std::vector<Vec3>& out, const std::vector<map::CurvePoint>& points) {
    out.clear();
    for (size_t i = 0; i < points.size(); i += kThinning) out.push_back(points[i].position);
    // Keeps the true end of the road: 12 points give indices 0, 5, 10 and then 11, while 11 points
    // already end on index 10.
    if (!points.empty() && (points.size() - 1) % kThinning != 0) out.push_back(points.back().position);
}

// Liang-Barsky: the part of a..b inside the square of half-side h round the origin.
bool clipToSquare(Vec2& a, Vec2& b, float h) {
    float t0 = 0, t1 = 1;
    const Vec2 d = b - a;
    // One entry for each side: left, right, bottom, top. p is the step towards that side and q the
    // room left before it, so a point a + d * t is inside while p * t <= q.
    const float p[4] = {-d.x, d.x, -d.y, d.y};
    const float q[4] = {a.x + h, h - a.x, a.y + h, h - a.y};
    for (int k = 0; k < 4; ++k) {
        // The segment runs parallel to this side: it is wholly outside if a is, and otherwise the
        // side sets no limit. This also avoids dividing by zero.
        if (p[k] == 0) {
            if (q[k] < 0) return false;
            continue;
        }
        const float t = q[k] / p[k];
        // A negative p means the segment is entering across this side, a positive one that it is
        // leaving. From (-20, 0) to (20, 0) with h = 10, t0 becomes 0.25 and t1 0.75, leaving -10
        // to 10.
        if (p[k] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // b is also measured from the old a, so it is saved before a is overwritten.
    const Vec2 start = a;
    a = start + d * t0;
    b = start + d * t1;
    return true;
}

} // namespace

void Minimap::setRoads(const map::RoadNetwork& network) {
    roads_.clear();
    for (const map::RoadCurve& road : network.roads()) {
        roads_.emplace_back();
        thinInto(roads_.back(), road.samples());
    }
}

void Minimap::setWay(const std::vector<map::CurvePoint>& way) {
    thinInto(way_, way);
    // An index into the old way means nothing in the new one; the next setView() sets it again.
    wayFrom_ = 0;
}

void Minimap::setView(Vec3 vehicle, Vec3 vehicleForward, float along, const Vec3* objective) {
    centre_ = vehicle;
    // The way's points lie about a metre apart from its start: the thinned point at or before `along`.
    wayFrom_ = std::min(static_cast<size_t>(std::max(along, 0.0f)) / kThinning, way_.empty() ? 0 : way_.size() - 1);
    const Vec2 flat{vehicleForward.x, vehicleForward.z};
    // A vehicle pointing almost straight up or down has no usable heading, so the last one is
    // kept.
    if (glm::length(flat) > 1e-4f) forward_ = glm::normalize(flat);
    hasObjective_ = objective != nullptr;
    if (objective) objective_ = *objective;
}

Vec2 Minimap::toWidget(Vec3 world, const engine::ScreenRect& rect) const {
    const Vec2 d{world.x - centre_.x, world.z - centre_.z};
    // The heading turned a quarter clockwise: facing +z, (0, 1), gives right as (1, 0), which is
    // +x.
    const Vec2 right{forward_.y, -forward_.x};
    // A 210-pixel square showing 420 metres gives 0.5 pixels per metre.
    const float pixelsPerMetre = std::min(rect.width, rect.height) / metresAcross;
    return rect.center() + Vec2(glm::dot(d, right), glm::dot(d, forward_)) * pixelsPerMetre;
}

Vec2 Minimap::objectiveMark(const engine::ScreenRect& rect) const {
    const Vec2 centre = rect.center();
    Vec2 offset = toWidget(objective_, rect) - centre;
    const float reach = std::min(rect.width, rect.height) / 2 * kEdgeShare;
    const float furthest = std::max(std::abs(offset.x), std::abs(offset.y));
    // Both parts shrink by the same factor, which keeps the direction. In a 200-pixel square reach
    // is 90, so an offset of (300, 150) becomes (90, 45).
    if (furthest > reach) offset *= reach / furthest;
    return centre + offset;
}

void Minimap::drawPolyline(engine::UiDrawList& list, const engine::UiLayout& layout, const std::vector<Vec3>& points,
                           size_t first, float width, engine::Color color) const {
    const Vec2 centre = layout.rect.center();
    const float half = std::min(layout.rect.width, layout.rect.height) / 2;
    for (size_t i = first + 1; i < points.size(); ++i) {
        // Taken relative to the centre because clipToSquare() works round the origin; the centre
        // is added back below.
        Vec2 a = toWidget(points[i - 1], layout.rect) - centre, b = toWidget(points[i], layout.rect) - centre;
        if (!clipToSquare(a, b, half)) continue;
        list.addLine(layout.toScreen.apply(centre + a), layout.toScreen.apply(centre + b), width * layout.scale, color);
    }
}

void Minimap::draw(engine::UiDrawList& list, const engine::UiLayout& layout) {
    const engine::Color tint = drawColor();
    auto tinted = [&](engine::Color c) { return engine::Color{c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a}; };
    for (const auto& road : roads_) drawPolyline(list, layout, road, 0, kRoadWidth, tinted(roadColor));
    drawPolyline(list, layout, way_, wayFrom_, kWayWidth, tinted(wayColor));

    const engine::Affine2& m = layout.toScreen;
    if (hasObjective_) {
        const Vec2 at = objectiveMark(layout.rect);
        const float r = kMarkSize * layout.scale;
        const engine::Color c = tinted(objectiveColor);
        // Two triangles sharing the horizontal diagonal make a diamond.
        list.addTriangle(m.apply(at + Vec2(-r, 0)), m.apply(at + Vec2(0, r)), m.apply(at + Vec2(r, 0)), c);
        list.addTriangle(m.apply(at + Vec2(-r, 0)), m.apply(at + Vec2(r, 0)), m.apply(at + Vec2(0, -r)), c);
    }
    // The vehicle: an arrow pointing up, the way it faces.
    const Vec2 c = layout.rect.center();
    const float s = kVehicleSize * layout.scale;
    list.addTriangle(m.apply(c + Vec2(-0.7f * s, -0.8f * s)), m.apply(c + Vec2(0, s)), m.apply(c + Vec2(0.7f * s, -0.8f * s)),
                     tinted(vehicleColor));
}

void Minimap::registerClass(engine::Registry& registry) {
    registry.add<Minimap>("Minimap")
        .field("metresAcross", &Minimap::metresAcross)
        .field("roadColor", &Minimap::roadColor)
        .field("wayColor", &Minimap::wayColor)
        .field("objectiveColor", &Minimap::objectiveColor)
        .field("vehicleColor", &Minimap::vehicleColor)
        .field<engine::Color>("color", &Minimap::color)
        .field<bool>("raycastTarget", &Minimap::raycastTarget);
}

} // namespace game::guidance
