/*
 * Plans a way over the road graph to the current objective and tracks the vehicle's nearest point
 * on it. follow() drives this: it replans when needed and otherwise only moves nearest_, while
 * advance() merely marks the plan stale.
 */
#include "game/guidance/Guide.h"

#include <algorithm>
#include <utility>

namespace game::guidance {

using engine::Vec2;
using engine::Vec3;

namespace {
constexpr size_t kSearchBehind = 10;
constexpr size_t kSearchAhead = 60;
} // namespace

Guide::Guide(const RoadGraph& graph, std::vector<Objective> objectives) : graph_(&graph), objectives_(std::move(objectives)) {
    goals_.reserve(objectives_.size());
    for (const Objective& o : objectives_) goals_.push_back(graph.nearest(o.position));
}

bool Guide::follow(Vec3 vehicle) {
    if (finished()) {
        // Reports the emptied way once, so the caller can clear what it shows; later calls return
        // false.
        if (way_.empty()) return false;
        way_.clear();
        nearest_ = 0;
        return true;
    }
    // locate() runs only on a way that has points, and its result is squared, hence the limit of
    // 144. An empty way is planned again at each call.
    if (planned_ && !way_.empty() && locate(vehicle) <= kStrayDistance * kStrayDistance) return false;
    plan(vehicle);
    return true;
}

void Guide::advance() {
    if (finished()) return;
    ++stage_;
    planned_ = false;
}

void Guide::plan(Vec3 vehicle) {
    way_ = graph_->way(graph_->nearest(vehicle), goals_[stage_]);
    planned_ = true;
    nearest_ = 0;
    if (!way_.empty()) locate(vehicle);
}

float Guide::locate(Vec3 vehicle) {
    const size_t first = nearest_ > kSearchBehind ? nearest_ - kSearchBehind : 0;
    const size_t last = std::min(way_.size(), nearest_ + kSearchAhead);
    float best = 1e30f;
    for (size_t i = first; i < last; ++i) {
        const Vec2 d{way_[i].position.x - vehicle.x, way_[i].position.z - vehicle.z};
        const float squared = glm::dot(d, d);
        if (squared < best) {
            best = squared;
            nearest_ = i;
        }
    }
    return best;
}

} // namespace game::guidance
