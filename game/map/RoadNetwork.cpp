/*
 * Turns the control points of roads into evenly spaced samples with position, direction and
 * distance travelled. A RoadCurve first traces its centreline in plan, then builds a height
 * profile over the distances found, and last lifts the samples to that profile and adds the bumps.
 * RoadNetwork holds the curves in the order of the map data and joins stretches of them into
 * routes with distances of their own. Roads and routes are read by the same search, sampleAt,
 * which relies on rising distances.
 */
#include "game/map/RoadNetwork.h"

#include <algorithm>
#include <cmath>

namespace game::map {

using engine::Vec2;
using engine::Vec3;

// The y of a plan vector is the map's z, so 0 degrees is +z, 90 is +x and -90 is -x. directionOf
// is the inverse.
float headingOf(Vec2 direction) { return glm::degrees(std::atan2(direction.x, direction.y)); }

Vec2 directionOf(float headingDegrees) {
    const float r = glm::radians(headingDegrees);
    return {std::sin(r), std::cos(r)};
}

namespace {

constexpr float kTraceStep = 0.25f; // metres of chord per evaluation while tracing

Vec2 planar(const RoadPoint& p) { return {p.x, p.z}; }

CurvePoint lerp(const CurvePoint& a, const CurvePoint& b, float t) {
    CurvePoint out;
    out.position = a.position + (b.position - a.position) * t;
    Vec2 d = a.direction + (b.direction - a.direction) * t;
    // Two opposite directions cancel halfway; the first is kept then, as a zero vector cannot be
    // normalized.
    out.direction = glm::length(d) > 1e-6f ? glm::normalize(d) : a.direction;
    out.distance = a.distance + (b.distance - a.distance) * t;
    return out;
}

// Points must be sorted by distance. Distances before the start or past the end give the end
// points, an empty list a default point.
CurvePoint sampleAt(const std::vector<CurvePoint>& points, float distance) {
    if (points.empty()) return {};
    if (distance <= points.front().distance) return points.front();
    if (distance >= points.back().distance) return points.back();
    auto after = std::lower_bound(points.begin(), points.end(), distance,
                                  [](const CurvePoint& p, float d) { return p.distance < d; });
    // The distance is strictly between the ends here, so after is a real point and has one before
    // it.
    const CurvePoint& b = *after;
    const CurvePoint& a = *(after - 1);
    const float span = b.distance - a.distance;
    return lerp(a, b, span > 0 ? (distance - a.distance) / span : 0);
}

} // namespace

// ---------------------------------------------------------------- one road

RoadCurve::RoadCurve(const RoadData& data) : data_(&data) {
    // The order matters: the profile is laid out over the pointDistance_ values that tracing fills
    // in, and the heights need the profile. Bumps go into the samples alone, so heightAt gives the
    // smooth road without them. The RoadData is kept by pointer and must outlive the curve.
    traceCentreline();
    buildProfile();
    for (auto& s : samples_) s.position.y = heightAt(s.distance);
    if (!data.bumps.empty())
        for (auto& s : samples_) s.position.y += bumpAt(s.distance);
}

void RoadCurve::traceCentreline() {
    const auto& pts = data_->points;
    const size_t n = pts.size();
    if (n < 2) return;

    // Tangent directions: set headings, else along the neighbours' chord; a free end mirrors its
    // neighbour's tangent about the end chord, so the road leaves it without a kink.
    std::vector<Vec2> dir(n);
    for (size_t i = 0; i < n; ++i) {
        if (!std::isnan(pts[i].heading)) dir[i] = directionOf(pts[i].heading);
        else if (i > 0 && i + 1 < n) dir[i] = glm::normalize(planar(pts[i + 1]) - planar(pts[i - 1]));
    }
    auto mirrored = [&](size_t end, size_t inner, Vec2 chord) {
        if (!std::isnan(pts[end].heading)) return;
        const Vec2 c = glm::normalize(chord);
        // Reflects the inner tangent about the chord: with the chord along +z, (0.6, 0.8) becomes
        // (-0.6, 0.8), which makes an even arc.
        const Vec2 m = 2.0f * c * glm::dot(c, dir[inner]) - dir[inner];
        dir[end] = glm::length(m) > 1e-6f ? glm::normalize(m) : c;
    };
    // Runs after the inner tangents are known. On a road of two free points dir[1] is still zero
    // here, so the start falls back to the chord, the end mirrors that, and the road is straight.
    mirrored(0, 1, planar(pts[1]) - planar(pts[0]));
    mirrored(n - 1, n - 2, planar(pts[n - 1]) - planar(pts[n - 2]));

    // Trace each segment as a cubic Hermite curve and measure it.
    std::vector<CurvePoint> dense;
    pointDistance_.assign(n, 0);
    float travelled = 0;
    dense.push_back({{pts[0].x, 0, pts[0].z}, dir[0], 0});
    for (size_t i = 0; i + 1 < n; ++i) {
        const Vec2 p0 = planar(pts[i]), p1 = planar(pts[i + 1]);
        const float chord = glm::length(p1 - p0);
        // Tangents as long as the chord make a straight segment run at even speed.
        const Vec2 m0 = dir[i] * chord, m1 = dir[i + 1] * chord;
        // A 30 m chord takes 120 steps; a short one still gets 8, so its bend is not lost.
        const int steps = std::max(8, static_cast<int>(std::ceil(chord / kTraceStep)));
        Vec2 last = p0;
        for (int k = 1; k <= steps; ++k) {
            const float t = static_cast<float>(k) / steps;
            const float t2 = t * t, t3 = t2 * t;
            const Vec2 p = (2 * t3 - 3 * t2 + 1) * p0 + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * p1 + (t3 - t2) * m1;
            // The derivative of the curve above gives the direction; where it vanishes the
            // segment's start tangent stands in.
            const Vec2 d = 6 * (t2 - t) * p0 + (3 * t2 - 4 * t + 1) * m0 + (6 * (t - t2)) * p1 + (3 * t2 - 2 * t) * m1;
            travelled += glm::length(p - last);
            last = p;
            dense.push_back({{p.x, 0, p.y}, glm::length(d) > 1e-6f ? glm::normalize(d) : dir[i], travelled});
        }
        // At t = 1 the curve is on the control point, so this is its distance along the road.
        // Profile and routes measure from these values.
        pointDistance_[i + 1] = travelled;
    }

    // Even spacing, a sample every metre, plus the control points themselves (a start point's
    // tangent is then exact rather than averaged with its neighbours').
    std::vector<float> at;
    for (float s = 0; s < travelled; s += kSampleStep) at.push_back(s);
    // Inner control points only: 0 is in the list already and the end is added last.
    at.insert(at.end(), pointDistance_.begin() + 1, pointDistance_.end() - 1);
    std::sort(at.begin(), at.end());
    samples_.clear();
    for (float s : at)
        if (samples_.empty() || s - samples_.back().distance > 1e-3f) samples_.push_back(sampleAt(dense, s));
    // The exact end, whatever is left over: a 10.3 m road has samples at 0 to 10 and at 10.3.
    samples_.push_back(dense.back());
}

void RoadCurve::buildProfile() {
    const auto& pts = data_->points;
    profile_.clear();
    for (size_t i = 0; i < pts.size(); ++i) {
        const float s = pointDistance_[i];
        if (pts[i].hold) {
            const float g = pts[i].grade;
            const float before = i > 0 ? s - pointDistance_[i - 1] : 0;
            const float after = i + 1 < pts.size() ? pointDistance_[i + 1] - s : 0;
            // A held point gets extra keys on its grade line, so the road runs straight through
            // it. They need more than two hold distances to the neighbour; then the keys of two
            // held points cannot cross and the distances stay in order.
            if (before > 2 * kHoldDistance) profile_.push_back({s - kHoldDistance, pts[i].y - g * kHoldDistance, g, true});
            profile_.push_back({s, pts[i].y, g, true});
            if (after > 2 * kHoldDistance) profile_.push_back({s + kHoldDistance, pts[i].y + g * kHoldDistance, g, true});
        } else {
            profile_.push_back({s, pts[i].y, 0, false});
        }
    }
    // Free slopes: the neighbours' secant, limited so the profile never overshoots a key
    // (no humps or dips that the control heights do not ask for).
    const size_t n = profile_.size();
    for (size_t i = 0; i < n; ++i) {
        HeightKey& k = profile_[i];
        if (k.fixed) continue;
        auto secant = [&](size_t a, size_t b) {
            // Keys at the same distance count as level, which avoids a division by zero.
            const float ds = profile_[b].distance - profile_[a].distance;
            return ds > 0 ? (profile_[b].height - profile_[a].height) / ds : 0.0f;
        };
        if (n < 2) break;
        if (i == 0) k.slope = secant(0, 1);
        else if (i + 1 == n) k.slope = secant(n - 2, n - 1);
        else {
            const float left = secant(i - 1, i), right = secant(i, i + 1);
            // At a crest, a dip or beside a level piece the slope is 0. Otherwise the slope across
            // both neighbours is cut to three times the gentler side: with equal spacing, left
            // 0.01 and right 0.09 the mean is 0.05, and the key gets 0.03.
            k.slope = left * right <= 0 ? 0 : std::copysign(std::min({std::abs(secant(i - 1, i + 1)), 3 * std::abs(left), 3 * std::abs(right)}), left);
        }
    }
}

float RoadCurve::heightAt(float distance) const {
    if (profile_.empty()) return 0;
    if (distance <= profile_.front().distance) return profile_.front().height;
    if (distance >= profile_.back().distance) return profile_.back().height;
    auto after = std::lower_bound(profile_.begin(), profile_.end(), distance,
                                  [](const HeightKey& k, float d) { return k.distance < d; });
    const HeightKey& b = *after;
    const HeightKey& a = *(after - 1);
    const float h = b.distance - a.distance;
    if (h <= 0) return b.height;
    const float t = (distance - a.distance) / h, t2 = t * t, t3 = t2 * t;
    // Cubic Hermite between two keys. Slopes are metres per metre and t runs 0..1, hence the
    // factor h.
    return (2 * t3 - 3 * t2 + 1) * a.height + (t3 - 2 * t2 + t) * h * a.slope + (-2 * t3 + 3 * t2) * b.height +
           (t3 - t2) * h * b.slope;
}

// Sums the bump stretches that cover this distance. A bump is a raised cosine, 0 at both ends and
// full height in the middle, so it joins the road without a step. Height 0.1, length 4 and count 3
// cover 12 m with peaks at 2, 6 and 10 m.
float RoadCurve::bumpAt(float distance) const {
    float rise = 0;
    for (const RoadBumps& b : data_->bumps) {
        const float into = distance - b.from;
        if (into < 0 || into > b.length * static_cast<float>(b.count) || b.length <= 0) continue;
        rise += b.height * 0.5f * (1 - std::cos(6.2831853f * into / b.length));
    }
    return rise;
}

CurvePoint RoadCurve::at(float distance) const { return sampleAt(samples_, distance); }

// Steepest rise or fall in metres per metre, bumps included. Pieces of half a metre or less, as
// occur beside control points, are passed over.
float RoadCurve::maxGrade() const {
    float steepest = 0;
    for (size_t i = 1; i < samples_.size(); ++i) {
        const float ds = samples_[i].distance - samples_[i - 1].distance;
        if (ds > 0.5f) steepest = std::max(steepest, std::abs(samples_[i].position.y - samples_[i - 1].position.y) / ds);
    }
    return steepest;
}

// Radius is arc length over the angle turned: 0.1 radians in 5 m make 50 m. A wider span evens out
// local bends. The result is 1e9 for a straight road or one shorter than the span.
float RoadCurve::minRadius(float span) const {
    float tightest = 1e9f;
    const auto step = static_cast<size_t>(std::max(1.0f, span / kSampleStep));
    for (size_t i = step; i < samples_.size(); ++i) {
        const Vec2 a = samples_[i - step].direction, b = samples_[i].direction;
        // Rounding can take the dot product just past 1, where acos gives NaN.
        const float turn = std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
        const float ds = samples_[i].distance - samples_[i - step].distance;
        if (turn > 1e-5f) tightest = std::min(tightest, ds / turn);
    }
    return tightest;
}

// ---------------------------------------------------------------- the network

RoadNetwork::RoadNetwork(const MapData& data) : data_(&data) {
    // Curves keep the order of data.roads, so a leg's road number fits both. They point into the
    // data, which must outlive the network.
    roads_.reserve(data.roads.size());
    for (const auto& r : data.roads) roads_.emplace_back(r);
}

std::vector<CurvePoint> RoadNetwork::route(const std::vector<RouteLeg>& legs) const {
    std::vector<RoadStretch> stretches;
    stretches.reserve(legs.size());
    for (const RouteLeg& leg : legs) {
        // at throws for a road number out of range, negative ones included, as the cast makes
        // those huge.
        const RoadCurve& road = roads_.at(static_cast<size_t>(leg.road));
        stretches.push_back({leg.road, road.pointDistance(leg.from), road.pointDistance(leg.to)});
    }
    return route(stretches);
}

std::vector<CurvePoint> RoadNetwork::route(const std::vector<RoadStretch>& stretches) const {
    std::vector<CurvePoint> out;
    for (const RoadStretch& stretch : stretches) {
        const RoadCurve& road = roads_.at(static_cast<size_t>(stretch.road));
        const float from = stretch.from, to = stretch.to;
        // A stretch with to before from is driven backwards: distances count down and the
        // directions are turned round, so right and left follow the driver.
        const float sign = to >= from ? 1.0f : -1.0f;
        const float span = std::abs(to - from);
        for (int k = 0;; ++k) {
            // The last step is shortened to end on to: with metre steps, 12.7 to 10 visits 12.7,
            // 11.7, 10.7 and 10. A stretch of no length visits its one point.
            const float s = std::min(static_cast<float>(k) * RoadCurve::kSampleStep, span);
            CurvePoint p = road.at(from + sign * s);
            p.direction *= sign;
            const float gap = out.empty() ? 0 : glm::length(Vec2(p.position.x - out.back().position.x, p.position.z - out.back().position.z));
            // Where two stretches meet, the junction point appears once.
            if (out.empty() || gap > 0.5f) {
                // Route distance starts at 0 and adds the straight gaps in plan, so it is not the
                // roads' own distance. Points are more than half a metre apart, which gives
                // alongRoute the rising order it needs.
                p.distance = out.empty() ? 0 : out.back().distance + gap;
                out.push_back(p);
            }
            if (s >= span) break;
        }
    }
    return out;
}

CurvePoint alongRoute(const std::vector<CurvePoint>& route, float distance) { return sampleAt(route, distance); }

} // namespace game::map
