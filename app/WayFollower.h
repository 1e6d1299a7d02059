#pragma once
#include "engine/core/MathTypes.h"
#include "game/map/RoadNetwork.h"

#include <vector>

namespace app {

// How hard a bot may drive: what it allows itself of the vehicle and of its load.
struct DrivingLimits {
    float topSpeed = 15;      // m/s on a straight, level road
    float lateralPull = 2;    // m/s² of sideways pull in bends
    float verticalPull = 1.2f; // m/s² of up-and-down pull over crests, dips and bumps
    float braking = 1;        // m/s² of slowing the brakes give on the level
    float leastBraking = 0.3f; // m/s² the plan counts on even down the steepest hill
    // Where the steering aims: base + perSpeed·speed metres ahead along the way, within
    // least..most; a longer vehicle wants to look further.
    float aimBase = 4;
    float aimPerSpeed = 0.45f; // metres per m/s
    float aimLeast = 6;
    float aimMost = 18;
};

// A bot's way along a map route (points a metre apart): where the vehicle is on it, the speed
// to hold there and the steer angle that keeps it on it. The speeds are planned once, from the
// way's bends, its rises and dips and any stretch marked slow, with braking for each early
// enough (less braking where the way runs downhill), down to a stop at the end.
class WayFollower {
public:
    WayFollower() = default;
    WayFollower(std::vector<game::map::CurvePoint> way, const DrivingLimits& limits);

    // At most `speed` m/s from `from` to `to` metres along; call before plan().
    void limitStretch(float from, float to, float speed);
    // Works the speed profile out; call once after the stretches are marked.
    void plan();

    // Where a vehicle at `position` is along the way: the nearest point (the first time of all,
    // then searched a little behind and ahead of the last one, so a way that passes near itself
    // is not cut short).
    void locate(engine::Vec3 position);
    float along() const { return way_.empty() ? 0 : way_[nearest_].distance; }
    float length() const { return way_.empty() ? 0 : way_.back().distance; }
    // Sideways distance of `position` from the way at the nearest point, positive to the right.
    float offset(engine::Vec3 position) const;

    // The planned speed at the nearest point, or less if the plan falls within `reach` metres
    // ahead of it (where the vehicle's front is) and `reactionSeconds` of driving at `speed`.
    float wantedSpeed(float speed, float reactionSeconds, float reach = 0) const;
    float plannedSpeedAt(float distance) const;

    // Pure pursuit: the wheel angle in degrees (positive right) that brings a vehicle with this
    // `wheelbase`, at `position` facing `forward` and moving at `speed` m/s, onto a point of
    // the way ahead; the faster it goes, the further ahead it aims (as the limits say).
    float steerAngle(engine::Vec3 position, engine::Vec3 forward, float wheelbase, float speed) const;

    const std::vector<game::map::CurvePoint>& way() const { return way_; }

private:
    size_t indexAt(float distance) const;

    std::vector<game::map::CurvePoint> way_;
    DrivingLimits limits_;
    std::vector<float> speeds_; // m/s, by point
    size_t nearest_ = 0;
    bool located_ = false;
};

} // namespace app
