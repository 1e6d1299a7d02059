#pragma once
#include "engine/core/MathTypes.h"

namespace engine {
class GameObject;
class World;
}

namespace game::guidance {

struct GoalMarkerLook {
    engine::Color color{1, 0.85f, 0.1f, 1}; // the ring's and the beacon's glow
    float ringRadius = 4;                   // inside edge; the ring is 0.7 m wide
    engine::Vec3 flag{6, 0, 4};             // where the flag and the beacon stand, in the zone's frame
};

// Makes a goal zone show from afar, in both modes: `zone` stands on the road's centreline facing
// along it; under it come a glowing ring on the road ("Ring"), a flag ("Flag") with a tall glowing
// beacon over it ("Beacon"), and a light over the road ("Light").
void addGoalMarker(engine::World& world, engine::GameObject& zone, const GoalMarkerLook& look);

} // namespace game::guidance
