/*
 * Builds a graph from the roads' control points once, then answers shortest-way queries without
 * changing it. The constructor merges points into nodes, keeps for each road the stops where a way
 * can branch or end, and joins neighbouring stops by an edge in each direction. Callers snap
 * positions to roads with nearest; stretches then searches between two such spots, and way has the
 * network turn the result into points. The start and goal exist only inside the search, so one
 * graph serves any number of queries.
 */
#include "game/guidance/RoadGraph.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

namespace game::guidance {

using engine::Vec2;
using engine::Vec3;

RoadGraph::RoadGraph(const map::RoadNetwork& network) : network_(&network) {
    const auto& roads = network.roads();
    // Every control point becomes a node, shared where roads meet; a point is a stop of its road
    // where another road meets it or where the road ends.
    std::vector<std::vector<int>> pointNodes(roads.size());
    std::vector<int> roadsAtNode;
    for (size_t r = 0; r < roads.size(); ++r) {
        for (const map::RoadPoint& p : roads[r].data().points) {
            const int node = nodeAt({p.x, p.z});
            if (static_cast<size_t>(node) >= roadsAtNode.size()) roadsAtNode.resize(static_cast<size_t>(node) + 1, 0);
            // A road that comes back to a node counts once there, so the tally is of distinct
            // roads and a loop alone does not make a junction.
            const bool seen = std::find(pointNodes[r].begin(), pointNodes[r].end(), node) != pointNodes[r].end();
            if (!seen) ++roadsAtNode[static_cast<size_t>(node)];
            pointNodes[r].push_back(node);
        }
    }
    edges_.resize(nodes_.size());
    stops_.resize(roads.size());
    // Stops need a second pass: whether a point is shared is known only after the points of every
    // road have been counted.
    for (size_t r = 0; r < roads.size(); ++r) {
        const auto& points = pointNodes[r];
        for (size_t i = 0; i < points.size(); ++i) {
            const bool end = i == 0 || i + 1 == points.size();
            if (end || roadsAtNode[static_cast<size_t>(points[i])] > 1)
                stops_[r].push_back({points[i], roads[r].pointDistance(static_cast<int>(i))});
        }
        // Stops at 0, 120 and 300 m give the edges 0 to 120, 120 to 0, 120 to 300 and 300 to 120;
        // against the road's order `from` is the larger.
        for (size_t k = 1; k < stops_[r].size(); ++k) {
            const Stop &a = stops_[r][k - 1], &b = stops_[r][k];
            addEdge(a.node, b.node, static_cast<int>(r), a.distance, b.distance);
            addEdge(b.node, a.node, static_cast<int>(r), b.distance, a.distance);
        }
    }
}

int RoadGraph::nodeAt(Vec2 position) {
    // The first node within the tolerance wins and keeps its own position, so later points join it
    // without moving it.
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (glm::length(nodes_[i] - position) < kJunctionTolerance) return static_cast<int>(i);
    nodes_.push_back(position);
    return static_cast<int>(nodes_.size() - 1);
}

void RoadGraph::addEdge(int a, int b, int road, float from, float until) {
    edges_[static_cast<size_t>(a)].push_back({b, road, from, until});
}

// Compares against the curve's samples, not the segments between them, and ignores height. On a
// tie the earlier road and sample stay.
RoadSpot RoadGraph::nearest(Vec3 position) const {
    RoadSpot best;
    float bestSquared = std::numeric_limits<float>::infinity();
    const auto& roads = network_->roads();
    for (size_t r = 0; r < roads.size(); ++r)
        for (const map::CurvePoint& p : roads[r].samples()) {
            const Vec2 d{p.position.x - position.x, p.position.z - position.z};
            const float squared = glm::dot(d, d);
            if (squared < bestSquared) {
                bestSquared = squared;
                best = {static_cast<int>(r), p.distance, p.position};
            }
        }
    return best;
}

std::pair<RoadGraph::Stop, RoadGraph::Stop> RoadGraph::stopsAround(const RoadSpot& spot) const {
    const auto& stops = stops_.at(static_cast<size_t>(spot.road));
    size_t next = 1;
    while (next + 1 < stops.size() && stops[next].distance < spot.distance) ++next;
    return {stops[next - 1], stops[next]};
}

std::vector<map::RoadStretch> RoadGraph::stretches(const RoadSpot& from, const RoadSpot& to) const {
    if (!from.valid() || !to.valid()) return {};
    // Dijkstra over the junctions, with the start and the goal as two more nodes joined to the
    // stops either side of them on their roads.
    const int start = static_cast<int>(nodes_.size()), goal = start + 1;
    const size_t count = nodes_.size() + 2;
    auto outgoing = [&](int node, const std::function<void(const Edge&)>& visit) {
        if (node == start) {
            const auto [before, after] = stopsAround(from);
            for (const Stop& s : {before, after}) visit({s.node, from.road, from.distance, s.distance});
            // Without this direct edge, going from 130 to 150 between stops at 120 and 300 would
            // cost 40 by way of the stop at 120 instead of 20.
            if (from.road == to.road) visit({goal, from.road, from.distance, to.distance});
            return;
        }
        if (node == goal) return;
        for (const Edge& e : edges_[static_cast<size_t>(node)]) visit(e);
        const auto [before, after] = stopsAround(to);
        for (const Stop& s : {before, after})
            if (s.node == node) visit({goal, to.road, s.distance, to.distance});
    };

    constexpr float kFar = std::numeric_limits<float>::infinity();
    std::vector<float> cost(count, kFar);
    std::vector<Edge> cameBy(count);
    std::vector<int> cameFrom(count, -1);
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    cost[static_cast<size_t>(start)] = 0;
    open.push({0, start});
    while (!open.empty()) {
        // Named copies rather than a structured binding: the browser build's compiler cannot
        // capture a binding in the lambda below.
        const float reached = open.top().first;
        const int node = open.top().second;
        open.pop();
        // A node is pushed again whenever its cost drops, so older, dearer entries are still
        // queued and are passed over here.
        if (reached > cost[static_cast<size_t>(node)]) continue;
        // Lengths are never negative, so the goal's cost is final once it is taken from the queue.
        if (node == goal) break;
        outgoing(node, [&](const Edge& e) {
            const float next = reached + std::abs(e.until - e.from);
            if (next < cost[static_cast<size_t>(e.to)]) {
                cost[static_cast<size_t>(e.to)] = next;
                cameBy[static_cast<size_t>(e.to)] = e;
                cameFrom[static_cast<size_t>(e.to)] = node;
                open.push({next, e.to});
            }
        });
    }
    if (cameFrom[static_cast<size_t>(goal)] < 0) return {};

    std::vector<map::RoadStretch> out;
    for (int node = goal; node != start; node = cameFrom[static_cast<size_t>(node)]) {
        const Edge& e = cameBy[static_cast<size_t>(node)];
        // Edges of no length arise when a spot lies exactly on a stop, and add nothing to the way.
        if (std::abs(e.until - e.from) > 0) out.push_back({e.road, e.from, e.until});
    }
    std::reverse(out.begin(), out.end());
    // Start and goal are the same place: one stretch of no length keeps this apart from the empty
    // answer for no way.
    if (out.empty()) out.push_back({from.road, from.distance, from.distance});
    return out;
}

std::vector<map::CurvePoint> RoadGraph::way(const RoadSpot& from, const RoadSpot& to) const {
    return network_->route(stretches(from, to));
}

} // namespace game::guidance
