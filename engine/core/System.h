#pragma once

namespace engine {

class World;

// An engine subsystem (input, physics, rendering, audio, UI) hooked into the frame loop.
// Components find their system through World::system<T>() and register themselves with it.
class System {
public:
    virtual ~System() = default;
    virtual void beginFrame(World&) {}          // (1) read input
    virtual void physicsStep(World&, float) {}  // (2) after fixed updates: step and report contacts
    virtual void render(World&) {}              // (5) visibility changes and drawing
    virtual void beginGui(World&) {}            // (6) before the components' GUI hooks
    virtual void gui(World&) {}                 // (6) after the components' GUI hooks
    virtual void endFrame(World&) {}            // after end-of-frame sequences and destroys
    virtual void sceneUnloaded(World&) {}       // the last scene's objects are gone, the next not yet made
    virtual void sceneLoaded(World&) {}         // a new scene's objects have been created
};

} // namespace engine
