#pragma once
#include "game/map/RoadNetwork.h"

#include <vector>

namespace engine {
class MeshData;
}

namespace game::guidance {

// Chevrons painted on the road along a way, pointing the way it runs.
struct RouteLineLook {
    float spacing = 6;     // metres between chevrons, counted from the way's start
    float width = 3.4f;    // across the road
    float length = 2.0f;   // along it, tip to the arms' ends
    float thickness = 0.7f;
    float lift = 0.18f;    // above the road surface, over its paint
    engine::Color color{0.2f, 0.85f, 1.0f, 0.95f};
};

// Fills `mesh` afresh with the chevrons of `way` from `from` metres along it to its end (keeping
// the mesh's storage, so a warm refill allocates nothing) and bumps its revision.
void fillRouteLine(engine::MeshData& mesh, const std::vector<map::CurvePoint>& way, float from, const RouteLineLook& look = {});

} // namespace game::guidance
