#pragma once
// A headless world on the game's real content with every engine and game component and the
// engine systems installed (no window, silent audio): the settings templates load as they do
// in the game.
#include "engine/EngineSetup.h"
#include "engine/core/World.h"
#include "game/GameSetup.h"
#include "platform/PlatformSetup.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace settings_test {

// Runs test code at fixed moments of a frame.
class FrameProbe : public engine::Component {
public:
    std::function<void()> onUpdate;
    std::function<void()> onLateUpdate;
    void update() override {
        if (onUpdate) onUpdate();
    }
    void lateUpdate() override {
        if (onLateUpdate) onLateUpdate();
    }
};

class SettingsWorld {
public:
    SettingsWorld() {
        engine::registerEngineComponents(world.registry());
        platform::registerPlatformComponents(world.registry());
        game::registerGameComponents(world.registry());
        engine::installEngineSystems(world, engine::EngineConfig{});
        platform::installPlatform(world);
    }
    engine::GameObject& spawn(const std::string& templateName) {
        engine::GameObject* root = world.instantiate(templateName, {0, 0, 0}, engine::Quat{1, 0, 0, 0});
        if (!root) throw std::runtime_error("template " + templateName + " did not load");
        return *root;
    }
    engine::GameObject& object(const std::string& path) {
        engine::GameObject* found = world.find(path);
        if (!found) throw std::runtime_error("no object " + path);
        return *found;
    }
    template <class T>
    T& component(const std::string& path) {
        T* found = object(path).getComponent<T>();
        if (!found) throw std::runtime_error("no such component on " + path);
        return *found;
    }
    void frame() { world.frame(1.0f / 60.0f); }

    engine::World world;
};

} // namespace settings_test
