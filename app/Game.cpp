#include "app/Game.h"

#include "app/Bot.h"
#include "app/ContentFolder.h"
#include "app/LifecycleProbe.h"
#include "engine/EngineSetup.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/GameSetup.h"
#include "game/settings/SettingsSetup.h"
#include "platform/PlatformSetup.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace app {

namespace {

// Exit codes of a run that cannot start: the command line asked for something that does not
// exist, or the machine lacks what the game needs.
constexpr int kBadRequest = 2;
constexpr int kMissingEnvironment = 1;

int refuse(const std::string& reason, int code) {
    std::fprintf(stderr, "haulroad: %s\n", reason.c_str());
    return code;
}

// A world with its data folder and every component class, but no window, audio or input yet.
std::unique_ptr<engine::World> createWorld(const Options& options) {
    engine::WorldOptions worldOptions;
    if (!options.contentDir.empty()) worldOptions.contentDir = options.contentDir;
    worldOptions.prefsPath = options.prefsPath.empty() ? engine::PreferenceStore::defaultPath() : options.prefsPath;
    worldOptions.seed = options.seed;
    worldOptions.headless = options.headless;
    auto world = std::make_unique<engine::World>(worldOptions);
    registerAllComponents(world->registry());
    return world;
}

void installSystems(engine::World& world, const Options& options) {
    engine::EngineConfig config;
    config.headless = options.headless && options.screenshot.empty();
    config.windowed = options.windowed;
    config.offscreen = !options.screenshot.empty();
    config.silent = options.headless;
    engine::installEngineSystems(world, config);
    platform::installPlatform(world);
    game::restoreStoredSettings(world);
}

// Only scenes of the build list start a run: a scene name is never a path to some other file.
std::optional<std::string> firstScene(const engine::World& world, const std::string& asked, std::string& error) {
    const std::vector<std::string>& scenes = world.buildScenes();
    if (scenes.empty()) {
        error = "the build list (build.json in " + world.options().contentDir + ") lists no scenes";
        return std::nullopt;
    }
    if (asked.empty()) return scenes.front();
    if (std::find(scenes.begin(), scenes.end(), asked) != scenes.end()) return asked;
    std::string known;
    for (const std::string& name : scenes) known += (known.empty() ? "'" : ", '") + name + "'";
    error = "--scene '" + asked + "' is not in the build list (" + known + ")";
    return std::nullopt;
}

// Whether a window would be seen: SDL falls back to drivers that draw nowhere ("offscreen",
// "dummy") when there is no X11 or Wayland session and no screen of the machine's own.
bool displayAvailable() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return !name.empty() && name != "offscreen" && name != "dummy";
}

} // namespace

void registerAllComponents(engine::Registry& registry) {
    engine::registerEngineComponents(registry);
    platform::registerPlatformComponents(registry);
    game::registerGameComponents(registry);
    registerLifecycleProbe(registry);
}

std::unique_ptr<engine::World> makeWorld(const Options& options) {
    auto world = createWorld(options);
    installSystems(*world, options);
    return world;
}

int runGame(const Options& given) {
    engine::Log::setLevel(given.logLevel);
    std::string error;

    std::unique_ptr<Bot> bot;
    if (!given.autoplay.empty() && !(bot = makeBot(given.autoplay, error))) return refuse(error, kBadRequest);

    Options options = given;
    const auto content = findContentDir(given.contentDir, contentCandidates(programFolder()), error);
    if (!content) return refuse(error, given.contentDir.empty() ? kMissingEnvironment : kBadRequest);
    options.contentDir = content->string();

    auto world = createWorld(options);
    const auto first = firstScene(*world, options.scene, error);
    if (!first) return refuse(error, options.scene.empty() ? kMissingEnvironment : kBadRequest);

    if (!options.headless && options.screenshot.empty() && !displayAvailable())
        return refuse("no display to show the game on (no usable DISPLAY or WAYLAND_DISPLAY); "
                      "use --headless, --screenshot FILE or xvfb-run",
                      kMissingEnvironment);

    installSystems(*world, options);
    if (!world->loadSceneNow(*first)) return 1;

    // Headless runs and bots step a fixed 1/60 s per frame so runs repeat exactly.
    const bool fixedFrames = options.headless || bot || !options.screenshot.empty();
    auto last = std::chrono::steady_clock::now();
    for (int frame = 0; !options.frames || frame < *options.frames; ++frame) {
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
