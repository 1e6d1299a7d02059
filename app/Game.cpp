#include "app/Game.h"

#include "app/Bot.h"
#include "app/LifecycleProbe.h"
#include "engine/EngineSetup.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/GameSetup.h"
#include "platform/PlatformSetup.h"

#include <chrono>
#include <cstdio>

namespace app {

void registerAllComponents(engine::Registry& registry) {
    engine::registerEngineComponents(registry);
    platform::registerPlatformComponents(registry);
    game::registerGameComponents(registry);
    registerLifecycleProbe(registry);
}

std::unique_ptr<engine::World> makeWorld(const Options& options) {
    engine::WorldOptions worldOptions;
    worldOptions.prefsPath = options.prefsPath.empty() ? engine::PreferenceStore::defaultPath() : options.prefsPath;
    worldOptions.seed = options.seed;
    worldOptions.headless = options.headless;
    auto world = std::make_unique<engine::World>(worldOptions);
    registerAllComponents(world->registry());
    engine::EngineConfig config;
    config.headless = options.headless && options.screenshot.empty();
    config.windowed = options.windowed;
    config.offscreen = !options.screenshot.empty();
    config.silent = options.headless;
    engine::installEngineSystems(*world, config);
    platform::installPlatform(*world);
    return world;
}

int runGame(const Options& options) {
    engine::LogLevel level;
    if (!engine::Log::parseLevel(options.logLevel, level)) {
        std::fprintf(stderr, "haulroad: unknown log level '%s'\n", options.logLevel.c_str());
        return 2;
    }
    engine::Log::setLevel(level);

    std::unique_ptr<Bot> bot;
    if (!options.autoplay.empty()) {
        std::string error;
        bot = makeBot(options.autoplay, error);
        if (!bot) {
            std::fprintf(stderr, "haulroad: %s\n", error.c_str());
            return 2;
        }
    }

    auto world = makeWorld(options);
    std::string first = options.scene;
    if (first.empty()) {
        if (world->buildScenes().empty()) {
            engine::Log::error("content/build.json lists no scenes");
            return 1;
        }
        first = world->buildScenes().front();
    }
    if (!world->loadSceneNow(first)) return 1;

    // Headless runs and bots step a fixed 1/60 s per frame so runs repeat exactly.
    const bool fixedFrames = options.headless || bot || !options.screenshot.empty();
    auto last = std::chrono::steady_clock::now();
    for (int frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        if (world->quitRequested()) break;
        if (bot) {
            bot->step(*world);
            if (bot->finished()) break;
        }
        float dt = 1.0f / 60.0f;
        if (!fixedFrames) {
            auto now = std::chrono::steady_clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        world->frame(dt);
    }
    int code = 0;
    if (!options.screenshot.empty() && !engine::writeScreenshot(*world, options.screenshot)) {
        engine::Log::error("could not write screenshot " + options.screenshot);
        code = 1;
    }
    if (bot) code = bot->finished() ? bot->exitCode() : 1;
    return code;
}

} // namespace app
