#pragma once
#include "engine/core/MathTypes.h"
#include "game/map/RoadNetwork.h"

#include <vector>

namespace game::guidance {

// A place on a road: which road, how far along it, and the point on its centreline.
struct RoadSpot {
    int road = -1;
    float distance = 0;
    engine::Vec3 position{0, 0, 0};
    bool valid() const { return road >= 0; }
};

// The roads of a map as a graph: its nodes are the junctions (control points two roads share)
// and the road ends, its edges the stretches of road between them. It finds the shortest way
// along the roads between two places on them. The network must outlive it.
class RoadGraph {
public:
    // Control points of two roads closer than this over x/z are one junction.
    static constexpr float kJunctionTolerance = 0.5f;

    explicit RoadGraph(const map::RoadNetwork& network);

    const map::RoadNetwork& network() const { return *network_; }
    size_t nodeCount() const { return nodes_.size(); }

    // The nearest point of any road's centreline over x/z (invalid on a map without roads).
    RoadSpot nearest(engine::Vec3 position) const;
    // The shortest way along the roads from one place to another, as stretches in driving order;
    // empty when no road joins them.
    std::vector<map::RoadStretch> stretches(const RoadSpot& from, const RoadSpot& to) const;
    // The same as points a metre apart (RoadNetwork::route), directions in driving order.
    std::vector<map::CurvePoint> way(const RoadSpot& from, const RoadSpot& to) const;

private:
    // A node where it lies on one road.
    struct Stop {
        int node = 0;
        float distance = 0;
    };
    struct Edge {
        int to = 0;
        int road = 0;
        float from = 0, until = 0; // metres along the road
    };
    int nodeAt(engine::Vec2 position);
    void addEdge(int a, int b, int road, float from, float until);
    // The two stops on `spot`'s road either side of it.
    std::pair<Stop, Stop> stopsAround(const RoadSpot& spot) const;

    const map::RoadNetwork* network_;
    std::vector<engine::Vec2> nodes_;
    std::vector<std::vector<Edge>> edges_;  // by node
    std::vector<std::vector<Stop>> stops_;  // by road, in order along it
};

} // namespace game::guidance
