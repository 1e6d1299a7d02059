#pragma once
#include "engine/core/MathTypes.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace game::map {

// A map as compact data: roads through control points over a square of `size` metres (x and z
// from 0 to size), the shaping of the ground round them, where woods and villages grow.
// RoadNetwork turns the roads into curves, buildTerrain the ground into a heightfield, the mesh
// functions of MapMeshes into roads, trees and houses.

constexpr float kFreeHeading = NAN;

struct RoadPoint {
    float x = 0, z = 0;
    float y = 0;                      // road surface height
    // Yaw in degrees the road runs at here, in the road's own point order; NaN leaves it to the
    // neighbours.
    float heading = kFreeHeading;
    // Start points: the road is held straight and at `grade` (rise per metre in the road's order)
    // for a vehicle length either side, so a vehicle put there stands level and faces along it.
    bool hold = false;
    float grade = 0;
};

// Waves in a road's surface: `count` rises and falls of `height` metres, each `length` metres
// long, from `from` metres along the road on.
struct RoadBumps {
    float from = 0;
    int count = 1;
    float length = 10;
    float height = 0.2f;
};

struct RoadData {
    std::string name;
    int group = 1; // which road piece draws it
    std::vector<RoadPoint> points;
    float width = 9; // asphalt, edge line to edge line
    std::vector<RoadBumps> bumps;
};

// Part of a way: along one road from one of its control points to another (either direction).
// Consecutive legs meet at a junction, where both roads have a control point.
struct RouteLeg {
    int road = 0;
    int from = 0;
    int to = 0;
};

// The country between the roads: a regional level set by the roads, hills that grow with the
// distance from them, mountains along the chosen edges, a shore falling to the sea.
struct TerrainShape {
    int resolution = 501;   // samples per side
    float seaLevel = 0.3f;
    float verge = 1.5f;     // flat ground either side beyond the road's edge...
    float embankment = 18;  // ...blending into the country over this much more
    float reach = 60;       // metres round a road where its distance is worked out
    float coarseCell = 40;  // the grid of the regional level
    float hillHeight = 14;
    float hillBase = 0.4f;  // the share of the hill noise that lies below the regional level
    float hillsFrom = 10;   // hills rise from this distance off a road...
    float hillsFull = 170;  // ...to their full height here
    uint32_t hillSeed = 11; // three octaves: this seed and the next two
    float mountainBand = 110;
    float mountainHeight = 38;
    float mountainRoughness = 18;
    uint32_t mountainSeed = 21;
    bool mountainsWest = true, mountainsEast = true, mountainsNorth = true, mountainsSouth = false;
    float shore = 24;       // width of the land falling to the sea along the south edge; 0: none
    float seaBed = -2.5f;
};

// Where trees grow: in patches, off the roads, above the sea and below the tree line.
struct WoodsShape {
    uint32_t seed = 20240611u;
    float spacing = 11;
    float clearance = 12; // from any road's centreline
    float treeLine = 45;
};

struct Village {
    engine::Vec2 centre;
    float radius = 0;
};

struct MapData {
    float size = 1000;
    std::vector<RoadData> roads;
    TerrainShape terrain;
    WoodsShape woods;
    std::vector<Village> villages;
};

} // namespace game::map
