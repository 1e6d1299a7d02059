#include "app/Game.h"

#include "app/Bot.h"
#include "app/ContentFolder.h"
#include "app/DeploymentSettings.h"
#include "app/Host.h"
#include "app/LifecycleProbe.h"
#include "engine/EngineSetup.h"
#include "engine/core/CacheFile.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/GameSetup.h"
#include "game/settings/SettingsSetup.h"
#include "platform/PlatformSetup.h"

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
    // A run that keeps no store (tests) keeps no disk caches either: it neither reads what another
    // build left in the user's cache folder nor leaves anything there.
    const bool storeInMemory = worldOptions.prefsPath == ":memory:";
    if (!storeInMemory) worldOptions.cacheDir = engine::userCacheFolder();
    auto world = std::make_unique<engine::World>(worldOptions);
    registerAllComponents(world->registry());
    return world;
}

double millisecondsSince(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

void installSystems(engine::World& world, const Options& options, double* engineMilliseconds = nullptr) {
    const auto engineStart = std::chrono::steady_clock::now();
    engine::EngineConfig config;
    config.headless = options.headless && options.screenshot.empty();
    config.windowed = options.windowed;
    config.offscreen = !options.screenshot.empty();
    config.silent = options.headless;
    engine::installEngineSystems(world, config);
    if (engineMilliseconds) *engineMilliseconds = millisecondsSince(engineStart);
    // The outside packages read their identifiers from it, so it comes first.
    const bool deploymentGiven = !options.deploymentPath.empty();
    world.services().provide<platform::Deployment>(std::make_shared<platform::Deployment>(DeploymentSettings::load(
        deploymentGiven ? options.deploymentPath : DeploymentSettings::defaultPath(), deploymentGiven)));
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

GameRun::GameRun() = default;
GameRun::~GameRun() = default;

std::unique_ptr<GameRun> GameRun::start(const Options& given, int& exitCode) {
    engine::Log::setLevel(given.logLevel);
    std::string error;
    std::unique_ptr<GameRun> run(new GameRun());
    run->startedAt_ = std::chrono::steady_clock::now();
    exitCode = 0;

    if (!given.autoplay.empty() && !(run->bot_ = makeBot(given.autoplay, error))) {
        exitCode = refuse(error, kBadRequest);
        return nullptr;
    }

    Options options = given;
    const auto content = findContentDir(given.contentDir, contentCandidates(programFolder()), error);
    if (!content) {
        exitCode = refuse(error, given.contentDir.empty() ? kMissingEnvironment : kBadRequest);
        return nullptr;
    }
    options.contentDir = content->string();

    run->world_ = createWorld(options);
    const auto first = firstScene(*run->world_, options.scene, error);
    if (!first) {
        exitCode = refuse(error, options.scene.empty() ? kMissingEnvironment : kBadRequest);
        return nullptr;
    }

    if (!options.headless && options.screenshot.empty() && !displayAvailable()) {
        exitCode = refuse("no display to show the game on (no usable DISPLAY or WAYLAND_DISPLAY); "
                          "use --headless, --screenshot FILE or xvfb-run",
                          kMissingEnvironment);
        return nullptr;
    }

    const double beforeSystems = millisecondsSince(run->startedAt_);
    installSystems(*run->world_, options, &run->startup_.engineSystems);
    run->startup_.gameSetUp = millisecondsSince(run->startedAt_) - beforeSystems - run->startup_.engineSystems;
    const double beforeScene = millisecondsSince(run->startedAt_);
    if (!run->world_->loadSceneNow(*first)) {
        exitCode = 1;
        return nullptr;
    }
    run->startup_.firstScene = millisecondsSince(run->startedAt_) - beforeScene;
    run->startup_.beforeSystems = beforeSystems;
    // Headless runs and bots step a fixed 1/60 s per frame so runs repeat exactly.
    run->fixedFrames_ = options.headless || run->bot_ || !options.screenshot.empty();
    run->frameLimit_ = options.frames;
    run->screenshot_ = options.screenshot;
    return run;
}

bool GameRun::frame(float realDeltaSeconds) {
    if (frameLimit_ && framesRun_ >= *frameLimit_) return false;
    if (world_->quitRequested()) return false;
    if (bot_) {
        // A bot closes an advert or platform screen over the game first, as a player does.
        if (!screenCloser_.step(*world_)) bot_->step(*world_);
        if (bot_->finished()) return false;
    }
    const double beforeFrame = framesRun_ == 0 ? millisecondsSince(startedAt_) : 0;
    world_->frame(fixedFrames_ ? 1.0f / 60.0f : realDeltaSeconds);
    if (framesRun_++ == 0) logStartupTimes(millisecondsSince(startedAt_) - beforeFrame);
    return true;
}

void GameRun::logStartupTimes(double firstFrame) const {
    // One line a start-up benchmark reads back: where a cold start spends its time.
    char line[256];
    std::snprintf(line, sizeof line,
                  "start-up: %.1f ms to the first frame: data, store and display check %.1f ms, engine systems (window, GL context, audio) "
                  "%.1f ms, game set-up %.1f ms, first scene %.1f ms, first frame %.1f ms",
                  millisecondsSince(startedAt_), startup_.beforeSystems, startup_.engineSystems, startup_.gameSetUp,
                  startup_.firstScene, firstFrame);
    engine::Log::info(line);
}

int GameRun::finish() {
    int code = 0;
    if (!screenshot_.empty() && !engine::writeScreenshot(*world_, screenshot_)) {
        engine::Log::error("could not write screenshot " + screenshot_);
        code = 1;
    }
    if (bot_) code = bot_->finished() ? bot_->exitCode() : 1;
    return code;
}

int runGame(const Options& options) {
    int code = 0;
    std::unique_ptr<GameRun> run = GameRun::start(options, code);
    if (!run) return code;
    auto last = std::chrono::steady_clock::now();
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        const float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        if (!run->frame(dt)) break;
    }
    return run->finish();
}

} // namespace app
