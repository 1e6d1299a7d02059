#pragma once
#include "app/Options.h"
#include "app/ScreenCloser.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Registry;
class World;
}

namespace app {

void registerAllComponents(engine::Registry& registry);
// A world with every system installed and every component class registered. An empty
// `options.contentDir` keeps the world's default data folder.
std::unique_ptr<engine::World> makeWorld(const Options& options);

class Bot;

// One run of the program, frame by frame, so that the desktop's loop and the browser's
// animation-frame callback drive the same frames in the same order.
class GameRun {
public:
    // Finds the data, checks the scene and the display, installs the systems and loads the
    // first scene. Null when the run cannot start: it says why in one line on stderr and
    // `exitCode` holds the program's exit code.
    static std::unique_ptr<GameRun> start(const Options& options, int& exitCode);
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    // One frame: the bot's step, then the world's frame. Headless runs and bots step a fixed
    // 1/60 s whatever `realDeltaSeconds` says. False, with no frame run, once the run is over
    // (quit, the bot finished, --frames reached).
    bool frame(float realDeltaSeconds);
    // The screenshot, if asked for, and the exit code.
    int finish();
    engine::World& world() { return *world_; }

private:
    GameRun();
    void logStartupTimes(double firstFrameMilliseconds) const;
    // Milliseconds of each part of the start, logged once after the first frame.
    struct StartupTimes {
        double beforeSystems = 0, engineSystems = 0, gameSetUp = 0, firstScene = 0;
    };
    std::chrono::steady_clock::time_point startedAt_;
    StartupTimes startup_;
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<Bot> bot_;
    ScreenCloser screenCloser_;
    bool fixedFrames_ = false;
    std::optional<int> frameLimit_;
    int framesRun_ = 0;
    std::string screenshot_;
};

// The program: a GameRun's frames in a loop until it is over. Returns the exit code.
int runGame(const Options& options);

} // namespace app
