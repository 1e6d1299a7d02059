#include "game/route/RouteMapData.h"

namespace game::route_map {

namespace {

// Road indices, in the order of roads().
enum Road { Ring = 0, Ridge = 1, Diagonal = 2, East = 3, Valley = 4, Hill = 5 };

RoadPoint at(float x, float z, float y) { return {x, z, y, kFreeHeading, false, 0}; }
// A point the road passes at a set heading.
RoadPoint aimed(float x, float z, float y, float heading) { return {x, z, y, heading, false, 0}; }
// A start point of the level catalogue: the road runs through it at this heading and grade.
RoadPoint start(float x, float z, float y, float heading, float grade = 0) { return {x, z, y, heading, true, grade}; }

std::vector<RoadData> roadList() {
    return {
        // The ring: along the coast westwards past the first start point, up the west side, over
        // the north-west hill past start points 9 and 8, and down to the diagonal.
        {"Ring", 1, {
            at(700, 39, 2.0f),                          // 0  the east road leaves here
            at(600, 38, 1.9f),                          // 1
            at(470, 37, 1.75f),                         // 2  the ridge road leaves here
            at(330, 35, 1.6f),                          // 3
            start(197.92f, 32.84f, 1.54f, -90),         // 4  level 1
            at(100, 34, 1.6f),                          // 5
            at(50, 70, 1.8f),                           // 6
            at(37, 115, 2.1f),                          // 7  the diagonal ends here
            at(35, 250, 3.5f),                          // 8
            at(36, 420, 6.0f),                          // 9
            at(38, 600, 9.0f),                          // 10
            at(42, 780, 11.5f),                         // 11
            at(70, 850, 12.2f),                         // 12
            start(114.65f, 868.29f, 12.38f, 95.438f),   // 13 level 9 (it faces the other way)
            at(200, 830, 12.0f),                        // 14 the east road ends here
            start(225.622f, 681.75f, 11.22f, 187.91f),  // 15 level 8 (it faces the other way)
            at(224, 615, 10.4f),                        // 16 the ridge road ends here
            at(220, 480, 9.0f),                         // 17
            at(228, 340, 7.6f),                         // 18
            at(250, 240, 6.6f),                         // 19 on the diagonal
        }},
        // The ridge: north from the coast over the crest at start point 4, round start point 6 and
        // west to the ring.
        {"Ridge", 2, {
            at(470, 37, 1.75f),                         // 0  on the ring
            at(480, 150, 6.0f),                         // 1
            start(507.45f, 306.72f, 11.62f, 18.291f),   // 2  level 4
            aimed(544.0f, 417.3f, 9.0f, 18.291f),       // 3  the diagonal leaves here
            start(528.33f, 488.07f, 6.56f, -43.314f),   // 4  levels 6 and 7
            at(473, 546, 7.0f),                         // 5
            at(400, 595, 8.0f),                         // 6
            at(320, 615, 9.2f),                         // 7
            at(224, 615, 10.4f),                        // 8  on the ring
        }},
        // The diagonal: straight south-west from the ridge through start point 2 to the west side.
        {"Diagonal", 2, {
            aimed(544.0f, 417.3f, 9.0f, -121.37f),      // 0  on the ridge
            start(341.48f, 293.79f, 7.33f, -120.5f),    // 1  levels 2 and 3
            at(250, 240, 6.6f),                         // 2  the ring ends here
            at(37, 115, 2.1f),                          // 3  on the ring
        }},
        // The east road: from the coast north-east past start point 5, up the east side and west
        // along the north edge to the ring.
        {"East", 3, {
            at(700, 39, 2.0f),                          // 0  on the ring
            at(725, 130, 2.6f),                         // 1
            at(765, 255, 3.4f),                         // 2
            at(820, 380, 4.2f),                         // 3  the hill road leaves here
            start(875.881f, 464.19f, 4.89f, 34.675f),   // 4  level 5
            at(928, 565, 4.2f),                         // 5
            at(950, 660, 3.3f),                         // 6  the valley road leaves here
            at(952, 790, 4.5f),                         // 7
            at(915, 895, 6.0f),                         // 8
            at(840, 938, 7.4f),                         // 9
            at(770, 945, 8.0f),                         // 10 the valley road ends here
            at(600, 948, 9.5f),                         // 11
            at(400, 945, 11.0f),                        // 12 the hill road ends here
            at(300, 930, 11.8f),                        // 13
            at(200, 830, 12.0f),                        // 14 on the ring
        }},
        // The valley road: down from the east road to the stream at start point 10 and up north.
        {"Valley", 3, {
            at(950, 660, 3.3f),                         // 0  on the east road
            at(885, 615, 2.3f),                         // 1
            at(830, 630, 1.7f),                         // 2
            start(794.59f, 723.81f, 1.79f, 348.667f, 0.0204f), // 3  level 10, climbing
            at(772.4f, 829.7f, 4.0f),                   // 4
            at(770, 945, 8.0f),                         // 5  on the east road
        }},
        // The hill road: from the east road up past start point 11 to the north edge.
        {"Hill", 3, {
            at(820, 380, 4.2f),                         // 0  on the east road
            at(760, 450, 5.5f),                         // 1
            at(728, 560, 7.8f),                         // 2
            at(718, 650, 10.0f),                        // 3
            start(697.46f, 704.5f, 11.29f, -52.32f),    // 4  levels 11 and 12
            at(620, 765, 11.6f),                        // 5
            at(540, 810, 11.5f),                        // 6
            at(450, 860, 11.3f),                        // 7
            at(405, 905, 11.1f),                        // 8
            at(400, 945, 11.0f),                        // 9  on the east road
        }},
    };
}

} // namespace

const map::MapData& routeMap() {
    static const map::MapData data = [] {
        map::MapData out;
        out.size = kMapSize;
        out.roads = roadList();
        for (auto& road : out.roads) road.width = kRoadWidth;
        // TerrainShape's and WoodsShape's defaults are this map's.
        out.villages = {{{280, 60}, 130}, {{560, 240}, 70}, {{880, 400}, 80}, {{610, 800}, 110},
                        {{140, 760}, 70}, {{420, 600}, 70}, {{900, 900}, 60}};
        return out;
    }();
    return data;
}

const std::vector<RoadData>& roads() { return routeMap().roads; }

const std::vector<LevelRoute>& levelRoutes() {
    using G = GateLook;
    constexpr float right = 1, left = -1;
    // Pick-up and drop-off distances are tuned so a steady driver finishes with a good share of
    // the countdown left, and an idle one does not. Each level meets a gate or fence before the
    // luggage, rain on some stretch, water beside the way and, once the luggage is on the roof,
    // a gully that swallows it if the bus leaves the road there.
    static const std::vector<LevelRoute> all = {
        {{{Ring, 4, 10}}, 190, 420, {{{110, "gate", G::Hinged}}, 240, 380, 60, left, 300, right}},           // 1
        {{{Diagonal, 1, 3}, {Ring, 7, 0}}, 350, 950,
         {{{120, "fence2", G::Sliding}, {600, "fence3", G::Barrier}}, 400, 700, 220, right, 800, left}},     // 2
        {{{Diagonal, 1, 3}, {Ring, 7, 2}, {Ridge, 0, 2}}, 420, 880,
         {{{200, "fence4", G::Hinged}}, 480, -1, 300, left, 650, right}},                                   // 3
        {{{Ridge, 2, 8}, {Ring, 16, 11}}, 300, 820,
         {{{150, "fence5", G::Barrier}, {520, "fence6", G::Sliding}}, 60, 250, 230, right, 680, left}},      // 4
        {{{East, 4, 11}}, 200, 530, {{{110, "fence7", G::Hinged}}, 250, -1, 90, left, 400, right}},         // 5
        {{{Ridge, 4, 8}, {Ring, 16, 19}, {Diagonal, 2, 3}, {Ring, 7, 4}}, 400, 900,
         {{{150, "fence8", G::Barrier}, {620, "fence9", G::Hinged}}, 450, 800, 260, right, 760, left}},     // 6
        {{{Ridge, 4, 8}, {Ring, 16, 14}, {East, 14, 11}}, 200, 520,
         {{{300, "fence10open", G::Sliding}}, 40, 180, 110, right, 420, left}},                             // 7
        {{{Ring, 15, 3}}, 150, 1320,
         {{{90, "fence11", G::Barrier}, {700, "fence12", G::Hinged}}, 300, 1000, 500, left, 1000, right}},  // 8
        {{{Ring, 13, 2}}, 400, 1100, {{{250, "gate1", G::Sliding}}, 500, 900, 150, right, 750, left}},       // 9
        {{{Valley, 3, 5}, {East, 10, 14}, {Ring, 14, 16}, {Ridge, 8, 4}}, 450, 1090,
         {{{200, "gate3", G::Hinged}, {700, "gate5", G::Barrier}}, 60, 400, 320, left, 900, right}},        // 10
        {{{Hill, 4, 9}, {East, 12, 14}, {Ring, 14, 16}, {Ridge, 8, 4}}, 300, 800,
         {{{500, "gate7", G::Sliding}}, 350, -1, 150, right, 620, left}},                                   // 11
        {{{Hill, 4, 9}, {East, 12, 3}}, 350, 1260,
         {{{200, "gate9", G::Barrier}, {800, "opengate", G::Hinged, G::Sliding, 16}}, 420, 1100, 270, left, 1000, right}}, // 12
    };
    return all;
}

} // namespace game::route_map
