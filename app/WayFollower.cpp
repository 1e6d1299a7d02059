/*
 * Turns a list of route points into a speed for each, then tells a moving vehicle how fast to go
 * and how far to turn its wheels. The constructor fills speeds_ with the top speed, and
 * limitStretch() and plan() lower it; plan() comes last because its braking pass works back from
 * limits already set. While driving, locate() moves nearest_, which the offset, wanted speed and
 * steering are read from, so it goes first for each new position.
 */
#include "app/WayFollower.h"

#include <algorithm>
#include <cmath>

namespace app {

using engine::Vec2;
using engine::Vec3;
using game::map::CurvePoint;

namespace {

constexpr float kGravity = 9.81f;
constexpr size_t kBendReach = 5;  // points either side over which a bend's sharpness is measured
constexpr size_t kBumpReach = 2;  // points either side over which a rise or dip is measured
constexpr size_t kSearchBehind = 10;
constexpr size_t kSearchAhead = 60;

Vec2 flat(Vec3 v) { return {v.x, v.z}; }

} // namespace

WayFollower::WayFollower(std::vector<CurvePoint> way, const DrivingLimits& limits)
    : way_(std::move(way)), limits_(limits), speeds_(way_.size(), limits.topSpeed) {}

size_t WayFollower::indexAt(float distance) const {
    // Picks the first point at or past `distance`, or the last point beyond the end. Callers rule
    // out an empty way first, since size() - 1 would wrap.
    auto after = std::lower_bound(way_.begin(), way_.end(), distance,
                                  [](const CurvePoint& p, float d) { return p.distance < d; });
    return after == way_.end() ? way_.size() - 1 : static_cast<size_t>(after - way_.begin());
}

void WayFollower::limitStretch(float from, float to, float speed) {
    for (size_t i = 0; i < way_.size(); ++i)
        if (way_[i].distance >= from && way_[i].distance <= to) speeds_[i] = std::min(speeds_[i], speed);
}

void WayFollower::plan() {
    const size_t n = way_.size();
    if (n == 0) return;
    for (size_t i = 0; i < n; ++i) {
        // Bends: sideways pull v²·curvature.
        const size_t a = i > kBendReach ? i - kBendReach : 0, b = std::min(n - 1, i + kBendReach);
        const float turn = std::acos(std::clamp(glm::dot(way_[a].direction, way_[b].direction), -1.0f, 1.0f));
        const float span = way_[b].distance - way_[a].distance;
        // span / turn is the bend's radius and v = sqrt(pull · radius): 10 m turning 0.2 rad is a
        // 50 m radius, so a pull of 2 allows 10 m/s. A nearly straight run is skipped, as its
        // radius has no useful limit.
        if (turn > 1e-3f && span > 0) speeds_[i] = std::min(speeds_[i], std::sqrt(limits_.lateralPull * span / turn));
        // Crests, dips and bumps: up-and-down pull v²·(second derivative of the height).
        if (i >= kBumpReach && i + kBumpReach < n) {
            const CurvePoint &before = way_[i - kBumpReach], &here = way_[i], &after = way_[i + kBumpReach];
            const float back = here.distance - before.distance, ahead = after.distance - here.distance;
            if (back > 0 && ahead > 0) {
                // Heights of 0, 0.1 and 0 m at 2 m spacing give slopes of 0.05 and -0.05, so bend
                // is -0.05 and a pull of 1.2 allows about 4.9 m/s.
                const float bend = 2 * ((after.position.y - here.position.y) / ahead - (here.position.y - before.position.y) / back) /
                                   (back + ahead);
                if (std::abs(bend) > 1e-5f) speeds_[i] = std::min(speeds_[i], std::sqrt(limits_.verticalPull / std::abs(bend)));
            }
        }
    }
    // Set before the backward pass, which spreads this stop to the points leading up to it.
    speeds_.back() = 0;
    // Brake early enough for every slower point ahead; downhill the brakes give less.
    for (size_t i = n - 1; i-- > 0;) {
        const float ds = way_[i + 1].distance - way_[i].distance;
        if (ds <= 0) {
            speeds_[i] = std::min(speeds_[i], speeds_[i + 1]);
            continue;
        }
        const float descent = (way_[i].position.y - way_[i + 1].position.y) / ds;
        // A 10 % fall takes about 0.98 from a braking of 1, so the floor of 0.3 applies; on a
        // climb descent is negative and adds to the braking.
        const float braking = std::max(limits_.leastBraking, limits_.braking - kGravity * descent);
        // From v² = next² + 2·braking·ds: with braking 1 and points 1 m apart on the level, the
        // last three speeds are at most 2, 1.41 and 0 m/s.
        speeds_[i] = std::min(speeds_[i], std::sqrt(speeds_[i + 1] * speeds_[i + 1] + 2 * braking * ds));
    }
}

void WayFollower::locate(Vec3 position) {
    if (way_.empty()) return;
    const Vec2 at = flat(position);
    // With nearest_ at 100 the search covers points 90 to 159; near the start the test keeps the
    // unsigned subtraction from wrapping.
    const size_t first = located_ && nearest_ > kSearchBehind ? nearest_ - kSearchBehind : 0;
    const size_t last = located_ ? std::min(way_.size(), nearest_ + kSearchAhead) : way_.size();
    located_ = true;
    float best = 1e30f;
    for (size_t i = first; i < last; ++i) {
        const Vec2 d = flat(way_[i].position) - at;
        const float squared = glm::dot(d, d);
        if (squared < best) {
            best = squared;
            nearest_ = i;
        }
    }
}

float WayFollower::offset(Vec3 position) const {
    if (way_.empty()) return 0;
    const CurvePoint& p = way_[nearest_];
    return glm::dot(position - p.position, game::map::rightOf(p.direction));
}

float WayFollower::plannedSpeedAt(float distance) const { return way_.empty() ? 0 : speeds_[indexAt(distance)]; }

float WayFollower::wantedSpeed(float speed, float reactionSeconds, float reach) const {
    if (way_.empty()) return 0;
    // At 10 m/s with 0.5 s of reaction and a reach of 3 m, the plan is read up to 8 m ahead.
    const size_t last = indexAt(along() + std::max(reach, 0.0f) + std::max(speed, 0.0f) * reactionSeconds);
    float wanted = speeds_[nearest_];
    for (size_t i = nearest_; i <= last; ++i) wanted = std::min(wanted, speeds_[i]);
    return wanted;
}

float WayFollower::steerAngle(Vec3 position, Vec3 forward, float wheelbase, float speed) const {
    if (way_.empty()) return 0;
    Vec2 ahead = flat(forward);
    ahead = glm::length(ahead) > 1e-4f ? glm::normalize(ahead) : Vec2(0, 1);
    const Vec2 right{ahead.y, -ahead.x};
    const float lookAhead = std::clamp(limits_.aimBase + limits_.aimPerSpeed * std::abs(speed), limits_.aimLeast, limits_.aimMost);
    const Vec2 toAim = flat(way_[indexAt(along() + lookAhead)].position) - flat(position);
    // The floor of 1 m keeps the division below from blowing up when the aim point is almost under
    // the vehicle, as at the way's end.
    const float reach = std::max(glm::length(toAim), 1.0f);
    const float alpha = std::atan2(glm::dot(toAim, right), glm::dot(toAim, ahead));
    // With a 6 m wheelbase and the aim point 10 m off at 30 degrees to the right, this is
    // atan(0.6), about 31 degrees.
    return glm::degrees(std::atan(2 * wheelbase * std::sin(alpha) / reach));
}

} // namespace app
