#pragma once
#include "engine/core/MathTypes.h"
#include "game/guidance/Objectives.h"
#include "game/guidance/RoadGraph.h"

#include <vector>

namespace game::guidance {

// The way to the driver's next objective along the roads, followed as the vehicle drives: it is
// planned when an objective comes up and again when the vehicle strays off it; between plans it
// only tracks where along it the vehicle is. Knows nothing of scenes or of either mode.
class Guide {
public:
    // Metres off the way (over x/z) before it is planned afresh from where the vehicle is.
    static constexpr float kStrayDistance = 12;

    // The graph must outlive the guide.
    Guide(const RoadGraph& graph, std::vector<Objective> objectives);

    // Follows the vehicle; true when the way was planned afresh.
    bool follow(engine::Vec3 vehicle);
    // The current objective is reached: on to the next, planned at the next follow.
    void advance();

    bool finished() const { return stage_ >= objectives_.size(); }
    size_t stage() const { return stage_; }
    // None once every objective is reached.
    const Objective* objective() const { return finished() ? nullptr : &objectives_[stage_]; }
    // From where the vehicle was when it was planned to the objective, a point every metre;
    // empty once finished (or where no road leads there).
    const std::vector<map::CurvePoint>& way() const { return way_; }
    // Metres along the way to the point nearest the vehicle, and from there to the objective.
    float along() const { return way_.empty() ? 0 : way_[nearest_].distance; }
    float remaining() const { return way_.empty() ? 0 : way_.back().distance - along(); }

private:
    void plan(engine::Vec3 vehicle);
    // Searched a little behind and ahead of the last nearest point, so a way that passes near
    // itself is not cut short; the squared distance over x/z to it.
    float locate(engine::Vec3 vehicle);

    const RoadGraph* graph_;
    std::vector<Objective> objectives_;
    std::vector<RoadSpot> goals_; // where each objective meets the roads
    size_t stage_ = 0;
    bool planned_ = false;
    std::vector<map::CurvePoint> way_;
    size_t nearest_ = 0;
};

} // namespace game::guidance
