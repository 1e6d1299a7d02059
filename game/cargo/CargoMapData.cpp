#include "game/cargo/CargoMapData.h"

#include <cmath>

namespace game::cargo_map {

using map::kFreeHeading;
using map::RoadBumps;
using map::RoadData;
using map::RoadPoint;

namespace {

// Road indices, in the order of the map's roads.
enum Road { Trunk = 0, Orchard, Mill, Quarry, Ridge, Narrows, Hairpins, HighPass, Summit, Farm };
// The trunk's point where the truck waits and every level's way begins.
constexpr int kDepotPoint = 1;

RoadPoint at(float x, float z, float y) { return {x, z, y, kFreeHeading, false, 0}; }
// A point the road passes at a set heading: junctions, where a branch leaves along the road it
// forks from, and the three points round each hairpin.
RoadPoint aimed(float x, float z, float y, float heading) { return {x, z, y, heading, false, 0}; }
// The depot: the road is held straight and level there, so the truck stands still on its wheels.
RoadPoint start(float x, float z, float y, float heading) { return {x, z, y, heading, true, 0}; }

// One road piece draws every road of this map.
RoadData road(const char* name, float width, std::vector<RoadPoint> points, std::vector<RoadBumps> bumps = {}) {
    RoadData out;
    out.name = name;
    out.group = 1;
    out.width = width;
    out.points = std::move(points);
    out.bumps = std::move(bumps);
    return out;
}

// Every junction lies on a level stretch of both roads, so where a branch overlaps the road it
// forks from, the two surfaces agree.
std::vector<RoadData> roadList() {
    return {
        // The trunk: north from the depot over four forks, climbing gently.
        road("Trunk", 9, {
            at(600, 46, 3),                // 0 into the depot's bay: level under a trailer
            start(600, 70, 3, 0),          // 1 the depot
            aimed(600, 190, 3, 0),         // 2 fork: Orchard right, Mill left
            at(601, 240, 3),               // 3
            at(606, 330, 6),               // 4
            aimed(600, 410, 6, 0),         // 5 fork: Quarry right, Ridge left
            at(599, 460, 6),               // 6
            at(594, 570, 9),               // 7
            aimed(600, 650, 9, 0),         // 8 fork: Narrows right, Hairpins left
            at(601, 700, 9),               // 9
            at(606, 810, 12),              // 10
            aimed(600, 890, 12, 0),        // 11 fork: High Pass right, Summit left
        }),
        // Level 1: flat and open, east through the orchards.
        road("Orchard", 9, {
            aimed(600, 190, 3, 0),
            at(618, 245, 3),
            at(680, 285, 3.4f),
            aimed(780, 300, 4, 90),        // 3 fork: the farm track right
            at(870, 302, 4.2f),
            at(950, 322, 4.5f),
            at(1010, 372, 4.8f),
        }),
        // Level 2: west over a low hill.
        road("Mill", 9, {
            aimed(600, 190, 3, 0),
            at(582, 245, 3),
            at(520, 280, 4.5f),
            at(430, 290, 8),
            at(350, 272, 10.5f),
            at(270, 292, 10),
            at(200, 332, 7.5f),
            at(165, 392, 6),
        }),
        // Level 3: east in S-bends, over a washboard stretch.
        road("Quarry", 8, {
            aimed(600, 410, 6, 0),
            at(618, 465, 6),
            at(670, 500, 6.5f),
            at(720, 470, 7),
            at(780, 440, 7.5f),
            at(840, 470, 8),
            at(880, 520, 8.5f),
            at(940, 540, 9),
            at(1000, 510, 9),
            at(1040, 460, 8.5f),
        }, {{200, 6, 10, 0.18f}}),
        // Level 4: west up a long climb over a ridge and down its far side.
        road("Ridge", 8, {
            aimed(600, 410, 6, 0),
            at(582, 465, 6),
            at(530, 500, 8),
            at(450, 520, 13),
            at(370, 540, 18),
            at(300, 560, 21),
            at(240, 590, 21.5f),
            at(200, 640, 18),
            at(170, 700, 15),
            at(160, 770, 13),
        }),
        // Level 5: a narrow lane east, bumps and barrier chicanes.
        road("Narrows", 6, {
            aimed(600, 650, 9, 0),
            at(616, 705, 9),
            at(680, 740, 9.5f),
            at(760, 730, 10),
            at(840, 702, 11),
            at(910, 722, 11.5f),
            at(960, 772, 12),
            at(990, 832, 12.5f),
        }, {{140, 5, 9, 0.2f}, {330, 6, 8, 0.22f}}),
        // Level 6: west and up the hillside in two hairpins.
        road("Hairpins", 7, {
            aimed(600, 650, 9, 0),
            at(584, 705, 9),
            at(530, 730, 10),
            at(440, 740, 15),
            aimed(392, 740, 18, -90),
            aimed(370, 762, 18.5f, 0),     // round the first hairpin
            aimed(392, 784, 19, 90),
            at(480, 792, 25),
            aimed(510, 796, 27, 90),
            aimed(532, 818, 27.5f, 0),     // round the second
            aimed(510, 840, 28, -90),
            at(420, 847, 33),
            at(330, 860, 37),
            at(260, 900, 39),
            at(225, 960, 40),
        }),
        // Level 7: a narrow climb north-east to a bumpy ridge road.
        road("HighPass", 6.5f, {
            aimed(600, 890, 12, 0),
            at(616, 945, 12),
            at(680, 975, 14),
            at(760, 985, 20),
            at(840, 1010, 26),
            at(900, 1050, 30),
            at(960, 1062, 32),
            at(1020, 1040, 32),
            at(1050, 985, 31),
            at(1040, 920, 29),
            at(1000, 880, 27),
        }, {{380, 8, 9, 0.22f}}),
        // Level 8: up to the summit in hairpins, narrow and bumpy near the top.
        road("Summit", 7, {
            aimed(600, 890, 12, 0),
            at(584, 945, 12),
            at(540, 980, 15.6f),
            at(470, 1000, 20),
            aimed(400, 1007, 24, -90),
            aimed(379, 1028, 24.5f, 0),    // round the first hairpin
            aimed(400, 1049, 25, 90),
            at(480, 1056, 31),
            aimed(540, 1059, 35, 90),
            aimed(561, 1080, 35.5f, 0),    // round the second
            aimed(540, 1101, 36, -90),
            at(460, 1110, 41),
            at(380, 1118, 45.5f),
            at(300, 1110, 48),
            at(230, 1070, 48.5f),
            at(190, 1000, 47),
        }, {{160, 5, 9, 0.2f}, {690, 7, 8, 0.24f}}),
        // The trailer's run: a wide, gentle farm track south-east from the orchards.
        road("Farm", 10, {
            aimed(780, 300, 4, 90),
            at(830, 276, 4),
            at(900, 240, 4.5f),
            at(960, 190, 5),
            at(1010, 130, 5),
            at(1000, 70, 4.5f),
            at(920, 45, 4),
            at(820, 50, 3.5f),
        }),
    };
}

} // namespace

const map::MapData& cargoMap() {
    static const map::MapData data = [] {
        map::MapData out;
        out.size = kMapSize;
        out.roads = roadList();
        map::TerrainShape& ground = out.terrain;
        ground.resolution = 601; // 2 m between samples
        ground.seaLevel = -100;  // no sea: mountains west, north and east, open country south
        ground.shore = 0;
        ground.hillHeight = 18;
        ground.hillSeed = 41;
        ground.mountainSeed = 51;
        out.woods.seed = 7305u;
        out.woods.clearance = 13;
        out.woods.treeLine = 60;
        out.villages = {{{880, 300}, 70}, {{600, 640}, 60}, {{300, 560}, 50}};
        return out;
    }();
    return data;
}

const std::vector<CargoLevel>& cargoLevels() {
    // Early levels refuel every few hundred metres, later ones space the stations up to 700 m
    // and put fuel cans between: always within one tank of the first truck at a careful pace.
    // Stations and the finish keep off bumps, hairpins and barriers.
    static const std::vector<CargoLevel> all = {
        {"Orchard Run", {{Trunk, 1, 2}, {Orchard, 0, 6}}, {260},
         {{150, 0}, {165, 0}, {180, 0}, {420, 1.5f}, {435, 1.5f}, {450, 1.5f}}, {}, {}, 580, 1500, {{100, 1}}},
        {"Mill Hill", {{Trunk, 1, 2}, {Mill, 0, 7}}, {300},
         {{200, -1.5f}, {215, -1.5f}, {230, -1.5f}, {480, 0}, {495, 0}, {510, 0}}, {}, {}, 630, 2000, {{250, -1}}},
        // Wide and gentle, laid out for the truck with the trailer (truck 3).
        {"Farm Haul", {{Trunk, 1, 2}, {Orchard, 0, 3}, {Farm, 0, 7}}, {450},
         {{520, 0}, {540, 0}, {560, 0}, {720, 0}, {740, 0}, {760, 0}}, {}, {}, 870, 2300, {{300, 1}}},
        {"Quarry Bends", {{Trunk, 1, 5}, {Quarry, 0, 9}}, {480},
         {{380, 1.5f}, {395, 1.5f}, {410, 1.5f}, {650, -1.2f}, {665, 0}, {680, 1.2f}}, {{760, -1.5f}}, {}, 890, 2600, {{300, -1}}},
        {"Ridge Climb", {{Trunk, 1, 5}, {Ridge, 0, 9}}, {500},
         {{470, 0}, {490, 0}, {510, 0}, {720, 1.5f}, {740, 1.5f}, {760, 1.5f}}, {{820, 1.5f}}, {}, 940, 3200, {{300, 1}}},
        {"The Narrows", {{Trunk, 1, 8}, {Narrows, 0, 7}}, {550},
         {{450, 0}, {465, 0}, {480, 0}, {1000, 0}, {1010, 0}, {1020, 0}}, {{880, 0}},
         {{680, 720, 4.4f}, {800, 860, 4.2f}, {980, 1030, 4.4f}}, 1065, 3800, {{300, -1}}},
        {"Hairpin Hill", {{Trunk, 1, 8}, {Hairpins, 0, 14}}, {600, 1150},
         {{760, 0}, {780, 0}, {800, 0}, {1300, 1}, {1315, 1}, {1330, 1}}, {{950, 0}, {1280, -1}},
         {{1190, 1240, 5}}, 1395, 4400, {{500, 1}}},
        {"High Pass", {{Trunk, 1, 11}, {HighPass, 0, 10}}, {700, 1150},
         {{700, 0}, {715, 0}, {730, 0}, {1400, -1}, {1415, 0}, {1430, 1}}, {{1080, 0}},
         {{960, 1010, 4.6f}, {1320, 1370, 4.4f}}, 1475, 5000, {{550, -1}}},
        {"Summit", {{Trunk, 1, 11}, {Summit, 0, 15}}, {700, 1250, 1600},
         {{650, 0}, {665, 0}, {680, 0}, {1300, 0}, {1480, -1}, {1680, 1}}, {{1050, 0}, {1450, 1}},
         {{1160, 1210, 4.6f}, {1380, 1430, 4.4f}}, 1725, 6000, {{450, 1}}},
    };
    return all;
}

Depot depot() {
    const RoadPoint& p = cargoMap().roads[Trunk].points[kDepotPoint];
    return {{p.x, p.y, p.z}, p.heading};
}

float LevelPlan::widthAt(float distance) const {
    for (size_t k = 0; k < legEnds.size(); ++k)
        if (distance <= legEnds[k]) return legWidths[k];
    return legWidths.empty() ? 0 : legWidths.back();
}

LevelPlan CargoNetwork::plan(size_t level) const {
    const CargoLevel& data = cargoLevels().at(level);
    LevelPlan out;
    out.route = route(data.legs);
    float travelled = 0;
    for (const map::RouteLeg& leg : data.legs) {
        const map::RoadCurve& road = roads().at(static_cast<size_t>(leg.road));
        travelled += std::abs(road.pointDistance(leg.to) - road.pointDistance(leg.from));
        out.legEnds.push_back(travelled);
        out.legWidths.push_back(road.width());
    }
    auto along = [&](float distance) { return map::alongRoute(out.route, distance); };
    auto shifted = [&](const Pickup& p) {
        map::CurvePoint c = along(p.at);
        c.position += map::rightOf(c.direction) * p.offset;
        return c;
    };
    for (float s : data.stations) out.stations.push_back(along(s));
    for (const Swamp& swamp : data.swamps) {
        map::CurvePoint c = along(swamp.at);
        c.position += map::rightOf(c.direction) * (swamp.side * (out.widthAt(swamp.at) / 2 + kSwampGap + kSwampWidth / 2));
        out.swamps.push_back(c);
    }
    for (const Pickup& p : data.coins) out.coins.push_back(shifted(p));
    for (const Pickup& p : data.fuel) out.fuel.push_back(shifted(p));
    out.finish = along(data.finish);
    return out;
}

} // namespace game::cargo_map
