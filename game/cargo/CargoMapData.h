#pragma once
#include "game/map/MapData.h"
#include "game/map/RoadNetwork.h"

#include <string>
#include <vector>

namespace game::cargo_map {

using map::alongRoute;
using map::CurvePoint;
using map::headingOf;

// The cargo play scene's map, as compact data: a trunk road north from the depot with branch
// roads forking off it, over hills with mountains round three sides, and the levels, each a way
// from the depot along the trunk and one branch to its finish. The shared map mechanism
// (game/map) turns it into curves, terrain and meshes; CargoMapBuilder adds the depot and, in
// each level root, the level's triggers, pickups and barriers.

constexpr float kMapSize = 1200;

// What a level asks of its driver, checked against the truck's reach: no way steeper than this,
// no bend tighter, no passage narrower.
constexpr float kMaxGrade = 0.09f;
constexpr float kMinRadius = 15;  // metres, over 10 m of road
constexpr float kMinPassage = 4;  // metres between barriers; the trucks are 2.5 m wide

// A stretch lined with barriers on both sides, `width` metres apart, centred on the way.
struct Narrow {
    float from = 0, to = 0; // metres along the way
    float width = 5;
};

// A pickup in the lane: `offset` metres right of the centreline (negative: left).
struct Pickup {
    float at = 0;
    float offset = 0;
};

// A swamp beside the way, `at` metres along it, on the side given (+1 right, -1 left): a truck
// that leaves the road there is slowed and braked until it is out.
struct Swamp {
    float at = 0;
    float side = 1;
};
constexpr float kSwampWidth = 14;  // outwards from just beyond the road's edge
constexpr float kSwampLength = 26; // along the way
constexpr float kSwampGap = 0.8f;  // verge between the road's edge and the swamp

struct CargoLevel {
    std::string name;
    std::vector<map::RouteLeg> legs;
    std::vector<float> stations; // metres along the way: item triggers that score cargo and refuel
    std::vector<Pickup> coins;
    std::vector<Pickup> fuel;
    std::vector<Narrow> narrows;
    float finish = 0;            // metres along the way to the centre of the finish zone
    int award = 4300;            // coins the finish pays
    std::vector<Swamp> swamps;
};

const map::MapData& cargoMap();
// By level index (the level root's index and "LevelID"); they get harder in order.
const std::vector<CargoLevel>& cargoLevels();

// Where the truck waits: the start of every level's way.
struct Depot {
    engine::Vec3 position;
    float heading = 0;
};
Depot depot();

// One level laid out on the map: its way and its pieces as points on it.
struct LevelPlan {
    std::vector<map::CurvePoint> route;
    std::vector<map::CurvePoint> stations;
    std::vector<map::CurvePoint> coins; // position moved to the pickup's offset
    std::vector<map::CurvePoint> fuel;
    map::CurvePoint finish;
    std::vector<map::CurvePoint> swamps; // the swamp's centre, facing along the way
    // Where along the way each leg ends, and the width of its road.
    std::vector<float> legEnds;
    std::vector<float> legWidths;

    float widthAt(float distance) const;
};

// Every road of the cargo map, and the levels along them.
class CargoNetwork : public map::RoadNetwork {
public:
    CargoNetwork() : RoadNetwork(cargoMap()) {}
    LevelPlan plan(size_t level) const;
};

} // namespace game::cargo_map
