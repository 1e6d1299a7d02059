#pragma once
#include "engine/core/MathTypes.h"
#include "game/map/MapData.h"

#include <vector>

namespace game::map {

// A point on a road's centreline, on its surface.
struct CurvePoint {
    engine::Vec3 position{0, 0, 0};
    engine::Vec2 direction{0, 1}; // unit, over x/z, the way the road (or the route) runs
    float distance = 0;           // metres from the first point, over x/z
};

// Yaw in degrees of a direction over x/z (0 along +z, 90 along +x).
float headingOf(engine::Vec2 direction);
engine::Vec2 directionOf(float headingDegrees);
// The road's right-hand side, for a direction over x/z.
inline engine::Vec3 rightOf(engine::Vec2 direction) { return {direction.y, 0, -direction.x}; }

// One road as a smooth curve: a cubic through its control points (tangent to the set headings),
// with its height profile along it and its surface waves, sampled every metre.
class RoadCurve {
public:
    static constexpr float kSampleStep = 1;
    // How far either side of a start point the road is held at the start's grade.
    static constexpr float kHoldDistance = 12;

    explicit RoadCurve(const RoadData& data);

    const RoadData& data() const { return *data_; }
    float width() const { return data_->width; }
    float length() const { return samples_.empty() ? 0 : samples_.back().distance; }
    float pointDistance(int index) const { return pointDistance_.at(static_cast<size_t>(index)); }
    const std::vector<CurvePoint>& samples() const { return samples_; }
    // The point at a distance along the road, interpolated; clamped to the ends.
    CurvePoint at(float distance) const;
    // Steepest rise or fall, per metre.
    float maxGrade() const;
    // Tightest bend radius, metres, measured over `span` metres of road.
    float minRadius(float span = 10) const;

private:
    void traceCentreline();
    void buildProfile();
    float heightAt(float distance) const;
    float bumpAt(float distance) const;

    const RoadData* data_;
    std::vector<CurvePoint> samples_;
    std::vector<float> pointDistance_;
    struct HeightKey {
        float distance, height, slope;
        bool fixed;
    };
    std::vector<HeightKey> profile_;
};

// Part of a way by distance: along one road from `from` to `to` metres along it (either direction).
struct RoadStretch {
    int road = 0;
    float from = 0;
    float to = 0;
};

// Every road of a map, and ways along them. The map's data must outlive it.
class RoadNetwork {
public:
    explicit RoadNetwork(const MapData& data);
    const MapData& data() const { return *data_; }
    const std::vector<RoadCurve>& roads() const { return roads_; }
    // A way from the first leg's first point, a point every metre, directions in driving order.
    std::vector<CurvePoint> route(const std::vector<RouteLeg>& legs) const;
    // The same for stretches that begin and end anywhere along their roads.
    std::vector<CurvePoint> route(const std::vector<RoadStretch>& stretches) const;

private:
    const MapData* data_;
    std::vector<RoadCurve> roads_;
};

// The point at a distance along a way made by RoadNetwork::route; clamped to the ends.
CurvePoint alongRoute(const std::vector<CurvePoint>& route, float distance);

} // namespace game::map
