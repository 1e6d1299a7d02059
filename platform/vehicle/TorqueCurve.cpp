/*
 * Evaluates a curve of straight segments and checks its points on loading. The codec decodes into
 * a local list and assigns `out` only after problem() finds nothing, so a failed read leaves the
 * old curve in place. at() divides by the x gap between neighbours and so relies on that check.
 */
#include "platform/vehicle/TorqueCurve.h"

namespace platform {

std::optional<std::string> TorqueCurve::problem(const std::vector<engine::Vec2>& points) {
    if (points.size() < 2) return "a torque curve needs at least two points, got " + std::to_string(points.size());
    for (size_t i = 1; i < points.size(); ++i)
        if (!(points[i].x > points[i - 1].x)) return "torque curve x values must rise: point " + std::to_string(i) + " does not";
    return {};
}

float TorqueCurve::at(float x) const {
    if (points_.empty()) return 0;
    // The negated test also sends a NaN x to the first value.
    if (!(x > points_.front().x)) return points_.front().y;
    for (size_t i = 1; i < points_.size(); ++i) {
        const engine::Vec2& a = points_[i - 1];
        const engine::Vec2& b = points_[i];
        // Between (0, 1) and (1, 0.5), x = 0.5 gives 0.75.
        if (x <= b.x) return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
    }
    return points_.back().y;
}

} // namespace platform

std::optional<std::string> engine::FieldCodec<platform::TorqueCurve>::read(const nlohmann::json& v, platform::TorqueCurve& out,
                                                                           LoadContext& ctx) {
    std::vector<engine::Vec2> points;
    if (auto error = FieldCodec<std::vector<engine::Vec2>>::read(v, points, ctx)) return error;
    if (auto error = platform::TorqueCurve::problem(points)) return error;
    out = platform::TorqueCurve(std::move(points));
    return {};
}
