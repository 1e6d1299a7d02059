#pragma once
#include "engine/core/FieldCodec.h"
#include "engine/core/MathTypes.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// How much of its torque an engine gives along some x (a speed fraction, revs...), as points
// joined by straight lines. Before the first point and after the last it holds their values.
class TorqueCurve {
public:
    TorqueCurve() = default;
    // Points must be at least two, with x strictly rising; check them with `problem` first.
    explicit TorqueCurve(std::vector<engine::Vec2> points) : points_(std::move(points)) {}

    // What is wrong with these points, or nothing.
    static std::optional<std::string> problem(const std::vector<engine::Vec2>& points);

    float at(float x) const;
    const std::vector<engine::Vec2>& points() const { return points_; }

private:
    std::vector<engine::Vec2> points_;
};

} // namespace platform

// Scene data: [[x, y], [x, y], ...], at least two points, x strictly rising.
template <>
struct engine::FieldCodec<platform::TorqueCurve> {
    static std::string typeName() { return "torque curve [[x, y], ...]"; }
    static std::optional<std::string> read(const nlohmann::json& v, platform::TorqueCurve& out, LoadContext& ctx);
};
