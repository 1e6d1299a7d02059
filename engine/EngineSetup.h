#pragma once
#include <string>

namespace engine {

class Registry;
class World;

struct EngineConfig {
    bool headless = true;       // no window, no audio device
    bool windowed = false;      // a window rather than full screen
    bool offscreen = false;     // render without showing a window (screenshots)
    bool silent = false;        // no audio device even with a window
};

// Every engine component class, described for scene data.
void registerEngineComponents(Registry& registry);
// Input, physics, rendering, audio and UI systems hooked into the world's frame.
void installEngineSystems(World& world, const EngineConfig& config);
// Writes the last rendered frame as a PNG; false when nothing renders (headless) or on failure.
bool writeScreenshot(World& world, const std::string& path);

} // namespace engine
