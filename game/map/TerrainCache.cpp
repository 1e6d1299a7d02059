#include "game/map/TerrainCache.h"

#include "engine/core/Background.h"
#include "engine/core/CacheFile.h"
#include "engine/geometry/Heightfield.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace game::map {

namespace {

// FNV-1a over the values, field by field (never over a struct's bytes: padding is undefined).
class KeyHasher {
public:
    template <class T>
    void add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char byte : bytes) hash_ = (hash_ ^ byte) * 1099511628211ull;
    }
    void add(const std::string& text) {
        add(text.size());
        for (char c : text) add(c);
    }
    void add(const engine::Vec2& v) {
        add(v.x);
        add(v.y);
    }
    uint64_t value() const { return hash_; }

private:
    uint64_t hash_ = 14695981039346656037ull;
};

// A field added to one of these must join the key below; the sizes catch one that did not.
static_assert(sizeof(RoadPoint) == 24, "RoadPoint changed: add the new field to mapDataKey");
static_assert(sizeof(RoadBumps) == 16, "RoadBumps changed: add the new field to mapDataKey");
static_assert(sizeof(TerrainShape) == 72, "TerrainShape changed: add the new field to mapDataKey");
static_assert(sizeof(WoodsShape) == 16, "WoodsShape changed: add the new field to mapDataKey");
static_assert(sizeof(Village) == 12, "Village changed: add the new field to mapDataKey");
// These two hold vectors, whose size follows the pointer's: the browser build's are 4 bytes.
static_assert(sizeof(void*) != 8 || sizeof(RoadData) == 96, "RoadData changed: add the new field to mapDataKey");
static_assert(sizeof(void*) != 8 || sizeof(MapData) == 144, "MapData changed: add the new field to mapDataKey");

void addTerrainShape(KeyHasher& key, const TerrainShape& t) {
    for (float v : {t.seaLevel, t.verge, t.embankment, t.reach, t.coarseCell, t.hillHeight, t.hillBase, t.hillsFrom,
                    t.hillsFull, t.mountainBand, t.mountainHeight, t.mountainRoughness, t.shore, t.seaBed})
        key.add(v);
    key.add(t.resolution);
    key.add(t.hillSeed);
    key.add(t.mountainSeed);
    for (bool edge : {t.mountainsWest, t.mountainsEast, t.mountainsNorth, t.mountainsSouth}) key.add(edge);
}

} // namespace

uint64_t mapDataKey(const MapData& data) {
    KeyHasher key;
    key.add(data.size);
    key.add(data.roads.size());
    for (const RoadData& road : data.roads) {
        key.add(road.name);
        key.add(road.group);
        key.add(road.width);
        key.add(road.points.size());
        for (const RoadPoint& p : road.points) {
            for (float v : {p.x, p.z, p.y, p.heading, p.grade}) key.add(v);
            key.add(p.hold);
        }
        key.add(road.bumps.size());
        for (const RoadBumps& b : road.bumps) {
            for (float v : {b.from, b.length, b.height}) key.add(v);
            key.add(b.count);
        }
    }
    addTerrainShape(key, data.terrain);
    key.add(data.woods.seed);
    for (float v : {data.woods.spacing, data.woods.clearance, data.woods.treeLine}) key.add(v);
    key.add(data.villages.size());
    for (const Village& village : data.villages) {
        key.add(village.centre);
        key.add(village.radius);
    }
    return key.value();
}

namespace {

// A ground as kept between loads: its heights (the scenes share them while they play) and, unless
// the disk copy in `file` holds them, its road distances.
struct KeptGround {
    Terrain ground;
    std::string file; // empty: no disk copy, the distances are in `ground`
};

// Process-wide on purpose: it outlives scene loads. One object holds the built grounds and the
// builds under way, so the exit waits for a build still running before the grounds it writes into
// are torn down (separate statics were destroyed in the wrong order when the worker came first).
struct GroundCache {
    // Held while a ground is built, so a load that comes while the worker builds the same map
    // waits for it instead of building it twice.
    std::mutex builtGuard;
    std::map<uint64_t, KeptGround> built;
    std::mutex buildsGuard;
    std::vector<std::future<void>> builds;

    ~GroundCache() {
        // A deferred build (no threads) never started: nothing to wait for.
        for (std::future<void>& build : builds)
            if (build.valid() && build.wait_for(std::chrono::seconds(0)) != std::future_status::deferred) build.wait();
    }
};

GroundCache& groundCache() {
    static GroundCache cache;
    return cache;
}

// The disk copy: the heights and the road distances; the shape and the size are the data's own.
uint64_t groundFileKey(uint64_t dataKey) {
    return engine::hashValue(groundBuildVersion, engine::hashValue(dataKey, engine::hashStart));
}

bool writeGroundFile(const Terrain& ground, uint64_t dataKey, const std::string& file) {
    engine::BlobWriter out;
    out.put(ground.heights->resolution);
    for (float h : ground.heights->heights) out.put(h);
    for (float d : ground.roadDistance) out.put(d);
    return engine::writeCacheFile(file, groundFileKey(dataKey), out.bytes());
}

std::optional<Terrain> readGroundFile(const MapData& data, uint64_t dataKey, const std::string& file) {
    const std::optional<std::vector<uint8_t>> blob = engine::readCacheFile(file, groundFileKey(dataKey));
    if (!blob) return std::nullopt;
    engine::BlobReader in(*blob);
    const int resolution = data.terrain.resolution;
    if (in.get<int>() != resolution) return std::nullopt;
    const size_t samples = static_cast<size_t>(resolution) * resolution;
    if (blob->size() != sizeof(int) + 2 * samples * sizeof(float)) return std::nullopt;
    Terrain ground;
    ground.shape = data.terrain;
    ground.size = data.size;
    ground.heights = std::make_shared<engine::Heightfield>();
    ground.heights->resize(resolution, {data.size, 0, data.size});
    for (float& h : ground.heights->heights) h = in.get<float>();
    ground.roadDistance.resize(samples);
    for (float& d : ground.roadDistance) d = in.get<float>();
    ++ground.heights->revision;
    return ground;
}

// groundFromDiskOrBuilt(), saying where the disk copy is (empty: there is none).
Terrain groundNotingDiskCopy(const RoadNetwork& network, const std::string& diskFolder, std::string& diskCopy) {
    diskCopy.clear();
    if (diskFolder.empty()) return buildTerrain(network);
    const uint64_t dataKey = mapDataKey(network.data());
    const std::string file = groundCacheFile(network.data(), diskFolder);
    if (std::optional<Terrain> read = readGroundFile(network.data(), dataKey, file)) {
        diskCopy = file;
        return std::move(*read);
    }
    Terrain built = buildTerrain(network);
    if (writeGroundFile(built, dataKey, file)) diskCopy = file;
    return built;
}

Terrain withoutDistances(const Terrain& ground) {
    Terrain kept;
    kept.shape = ground.shape;
    kept.size = ground.size;
    kept.heights = ground.heights;
    return kept;
}

} // namespace

Terrain groundFromDiskOrBuilt(const RoadNetwork& network, const std::string& diskFolder) {
    std::string diskCopy;
    return groundNotingDiskCopy(network, diskFolder, diskCopy);
}

std::string groundCacheFile(const MapData& data, const std::string& diskFolder) {
    char name[48];
    std::snprintf(name, sizeof name, "%016llx.ground", static_cast<unsigned long long>(mapDataKey(data)));
    return (std::filesystem::path(diskFolder) / "grounds" / name).string();
}

Terrain cachedTerrain(const RoadNetwork& network, const std::string& diskFolder) {
    GroundCache& cache = groundCache();
    const uint64_t key = mapDataKey(network.data());
    std::lock_guard<std::mutex> lock(cache.builtGuard);
    auto found = cache.built.find(key);
    if (found == cache.built.end()) {
        KeptGround kept;
        Terrain ground = groundNotingDiskCopy(network, diskFolder, kept.file);
        kept.ground = withoutDistances(ground);
        if (kept.file.empty()) kept.ground.roadDistance = ground.roadDistance;
        cache.built.emplace(key, std::move(kept));
        return ground;
    }
    KeptGround& kept = found->second;
    Terrain ground = kept.ground;
    if (kept.file.empty()) return ground;
    if (std::optional<Terrain> read = readGroundFile(network.data(), key, kept.file)) {
        ground.roadDistance = std::move(read->roadDistance);
        return ground;
    }
    // The disk copy went missing or was damaged: the distances are made again and kept here.
    ground.roadDistance = buildTerrain(network).roadDistance;
    kept.ground.roadDistance = ground.roadDistance;
    kept.file.clear();
    return ground;
}

void buildTerrainAhead(const MapData& data, const std::string& diskFolder) {
    // The worker builds from its own copy of the data, made here: it must read nothing that the
    // exit tears down before the cache waits for it (statics made after the cache go first).
    auto own = std::make_shared<const MapData>(data);
    GroundCache& cache = groundCache();
    std::lock_guard<std::mutex> lock(cache.buildsGuard);
    std::erase_if(cache.builds, [](const std::future<void>& b) { return b.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    try {
        cache.builds.push_back(engine::runInBackground([own, diskFolder] { cachedTerrain(RoadNetwork(*own), diskFolder); }));
    } catch (const std::system_error&) {
        // No threads here: the scene load builds the ground.
    }
}

} // namespace game::map
