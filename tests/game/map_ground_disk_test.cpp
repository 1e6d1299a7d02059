#include "engine/core/CacheFile.h"
#include "engine/geometry/Heightfield.h"
#include "game/cargo/CargoMapData.h"
#include "game/map/TerrainCache.h"
#include "game/route/RouteMapData.h"
#include "support/SmallGround.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <functional>
#include <unistd.h>

using namespace game;
using namespace game::map;
namespace fs = std::filesystem;

namespace {

// The key a cache file was written under: it follows the file's 8-byte mark.
uint64_t keyOfFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    uint64_t markAndKey[2] = {};
    in.read(reinterpret_cast<char*>(markAndKey), sizeof markAndKey);
    return markAndKey[1];
}

class GroundOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = (fs::temp_directory_path() / ("haulroad-ground-disk-test-" + std::to_string(getpid()))).string();
        fs::remove_all(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string folder_;
    const MapData data_ = smallCopy(route_map::routeMap());
    const RoadNetwork network_{data_};
};

TEST_F(GroundOnDisk, ALaterRunReadsTheGroundTheFirstBuilt) {
    const Terrain built = buildTerrain(network_);
    const Terrain first = groundFromDiskOrBuilt(network_, folder_);
    EXPECT_TRUE(sameGround(first, built));
    const std::string file = groundCacheFile(data_, folder_);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_NE(groundCacheFile(smallCopy(cargo_map::cargoMap()), folder_), file) << "each map its own file";

    // A file that checks out is what a later run takes: one with a height changed under the same
    // key shows it was read, not built again.
    const uint64_t key = keyOfFile(file);
    std::optional<std::vector<uint8_t>> blob = engine::readCacheFile(file, key);
    ASSERT_TRUE(blob);
    const float raised = built.heights->heights[7] + 3;
    std::memcpy(blob->data() + sizeof(int) + 7 * sizeof(float), &raised, sizeof raised);
    ASSERT_TRUE(engine::writeCacheFile(file, key, *blob));
    const Terrain later = groundFromDiskOrBuilt(network_, folder_);
    EXPECT_EQ(later.heights->heights[7], raised);
    EXPECT_EQ(later.roadDistance, built.roadDistance);
    EXPECT_EQ(later.heights->size, built.heights->size);
    EXPECT_EQ(later.shape.resolution, data_.terrain.resolution);
}

// Between loads the process keeps the heights only: a later load shares them and reads the road
// distances back from the disk copy, or makes them again (and keeps them) when that copy is gone.
TEST_F(GroundOnDisk, TheCacheSharesTheHeightsAndReadsTheDistancesBackForEachLoad) {
    MapData data = data_;
    data.terrain.hillSeed += 200; // a map no other test built
    const RoadNetwork network(data);
    const Terrain built = buildTerrain(network);
    const Terrain first = cachedTerrain(network, folder_);
    EXPECT_TRUE(sameGround(first, built));

    const std::string file = groundCacheFile(data, folder_);
    const uint64_t key = keyOfFile(file);
    std::optional<std::vector<uint8_t>> blob = engine::readCacheFile(file, key);
    ASSERT_TRUE(blob);
    const size_t samples = built.roadDistance.size();
    const float moved = built.roadDistance[5] + 7;
    std::memcpy(blob->data() + sizeof(int) + (samples + 5) * sizeof(float), &moved, sizeof moved);
    ASSERT_TRUE(engine::writeCacheFile(file, key, *blob));
    const Terrain second = cachedTerrain(network, folder_);
    EXPECT_EQ(second.heights.get(), first.heights.get()) << "the heights built a second time";
    EXPECT_EQ(second.roadDistance[5], moved) << "the distances not read from the disk copy";

    fs::remove(file);
    for (int load = 0; load < 2; ++load) {
        const Terrain later = cachedTerrain(network, folder_);
        EXPECT_TRUE(sameGround(later, built)) << "load " << load << " without a disk copy";
        EXPECT_EQ(later.heights.get(), first.heights.get());
    }
}

TEST_F(GroundOnDisk, ADamagedOrForeignFileIsBuiltAgainAndReplaced) {
    const Terrain built = buildTerrain(network_);
    groundFromDiskOrBuilt(network_, folder_);
    const std::string file = groundCacheFile(data_, folder_);
    const uintmax_t goodSize = fs::file_size(file);
    MapData other = data_;
    other.terrain.hillSeed += 1;
    const std::string otherFile = groundCacheFile(other, folder_);
    groundFromDiskOrBuilt(RoadNetwork(other), folder_);
    MapData finer = data_;
    finer.terrain.resolution = 33;
    const std::string finerFile = groundCacheFile(finer, folder_);
    groundFromDiskOrBuilt(RoadNetwork(finer), folder_);

    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"cut short", [&] { fs::resize_file(file, goodSize - 100); }},
        {"a height changed", [&] {
             std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
             io.seekp(400);
             io.put('\x7f');
         }},
        {"the ground of other data under this name", [&] { fs::copy_file(otherFile, file, fs::copy_options::overwrite_existing); }},
        {"a ground of another resolution", [&] { fs::copy_file(finerFile, file, fs::copy_options::overwrite_existing); }},
    };
    for (const Case& c : cases) {
        c.damage();
        EXPECT_TRUE(sameGround(groundFromDiskOrBuilt(network_, folder_), built)) << c.what;
        EXPECT_EQ(fs::file_size(file), goodSize) << c.what << ": written again";
    }
}

// The disk copy outlives the program that built it, so a change to how grounds are built must
// bump groundBuildVersion or later runs would take the old ground: this digest of a small ground
// moves with any such change. When it fails, bump the version and record the new digest for it.
TEST(GroundBuildVersion, MovesWithTheGroundsBuilt) {
    const MapData data = smallCopy(route_map::routeMap());
    const Terrain ground = buildTerrain(RoadNetwork(data));
    uint64_t digest = engine::hashBytes(ground.heights->heights.data(), ground.heights->heights.size() * sizeof(float));
    digest = engine::hashBytes(ground.roadDistance.data(), ground.roadDistance.size() * sizeof(float), digest);
    const std::pair<uint32_t, uint64_t> recorded = {1, 0x2196e396ff665760ull};
    ASSERT_EQ(groundBuildVersion, recorded.first) << "record the digest of the new version below";
    EXPECT_EQ(digest, recorded.second) << std::hex << "grounds are built otherwise now (digest 0x" << digest
                                       << "): bump groundBuildVersion and record the digest";
}

} // namespace
