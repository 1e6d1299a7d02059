#pragma once
#include "engine/core/MathTypes.h"

#include <memory>

namespace engine {
class MeshData;
}

namespace game::cargo_map {

// The cargo map's own props, each in its local frame: +z along the road, +x to its right,
// standing on y = 0.

// A fuel station's canopy spanning a road `width` metres wide: two posts, the roof, the sign.
std::shared_ptr<engine::MeshData> stationMesh(float width);
// The finish gantry over a road `width` metres wide, with its chequered banner.
std::shared_ptr<engine::MeshData> finishGantryMesh(float width);
// A flat ring on the ground, `inner` to `outer` metres from its centre.
std::shared_ptr<engine::MeshData> ringMesh(float inner, float outer);
// A flag on a pole, the cloth towards +x.
std::shared_ptr<engine::MeshData> flagMesh();
// A coin standing across the road, facing along it, its centre 1.2 m up.
std::shared_ptr<engine::MeshData> coinMesh();
// A red fuel can on a short post.
std::shared_ptr<engine::MeshData> fuelCanMesh();
// A street lamp: its post and the arm over the road (towards -x) to the lamp head.
std::shared_ptr<engine::MeshData> lampPostMesh();
constexpr float kLampHeadHeight = 6.2f;
constexpr float kLampReach = 1.6f; // the head hangs this far out from the post
// The depot behind the truck's stand (towards -z): the shed, the yard fence and stacked cargo.
std::shared_ptr<engine::MeshData> depotMesh();

} // namespace game::cargo_map
