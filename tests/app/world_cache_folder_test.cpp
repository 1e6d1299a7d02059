#include "app/Game.h"
#include "engine/core/CacheFile.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

// The disk caches (baked fonts, map grounds) follow the store: a run with its store in memory
// neither reads the user's cache folder nor writes to it.
TEST(ProgramWorld, KeepsDiskCachesOnlyWithAStoreOnDisk) {
    app::Options options;
    options.headless = true;
    options.prefsPath = ":memory:";
    EXPECT_EQ(app::makeWorld(options)->options().cacheDir, "");

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("haulroad-cache-folder-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    options.prefsPath = (folder / "prefs.sqlite").string();
    {
        auto world = app::makeWorld(options);
        EXPECT_EQ(world->options().cacheDir, engine::userCacheFolder());
        EXPECT_NE(world->options().cacheDir, "");
    }
    std::filesystem::remove_all(folder);
}

} // namespace
