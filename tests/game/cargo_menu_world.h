#pragma once
// The cargo menu and the garage as a player gets them: the real scenes from the real content,
// the real engine systems (headless), an in-memory store, and presses through the UI at a
// button's centre, as the bots press them.
#include "app/Game.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "support/GameWorld.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace cargo_menu_test {

using namespace engine;

// Warnings and errors logged while it lives.
class Problems {
public:
    Problems() : previous_(Log::setSink([this](LogLevel level, const std::string& line) {
                     if (level >= LogLevel::Warning) lines_.push_back(line);
                 })) {}
    ~Problems() { Log::setSink(previous_); }
    const std::vector<std::string>& lines() const { return lines_; }
    std::string first() const { return lines_.empty() ? "" : lines_.front(); }

private:
    std::vector<std::string> lines_;
    Log::Sink previous_;
};

class MenuWorld {
public:
    // Integer keys stored before the scene loads; without "FirstRun" the scene's first-run
    // defaults are written when it loads (1400 coins, level 0 and truck 0 owned).
    explicit MenuWorld(const std::map<std::string, int>& keys = {}) : world_(makeWorld()) {
        for (auto& [key, value] : keys) world_->prefs().setInt(key, value);
    }
    World& world() { return *world_; }
    PreferenceStore& prefs() { return world_->prefs(); }
    int stored(const std::string& key) { return prefs().getInt(key); }

    // Loads `scene` and runs its first frames: starts done, the shown truck settled on its stand.
    void enter(const std::string& scene, int frames = 3) {
        ASSERT_TRUE(world_->loadSceneNow(scene)) << scene;
        world_->runFrames(frames);
    }
    // The object at `path` ("Canvas/ShopPanel"), active or not.
    GameObject& object(const std::string& path) {
        for (auto& o : world_->objects())
            if (!o->isDestroyed() && o->path() == path) return *o;
        throw std::runtime_error("no object " + path);
    }
    bool shown(const std::string& path) { return object(path).activeInHierarchy(); }
    const std::string& text(const std::string& path) {
        Text* label = object(path).getComponent<Text>();
        if (!label) throw std::runtime_error("no text on " + path);
        return label->text;
    }
    // A mouse press and release at the centre of the active object named `name`, a frame each.
    void press(const std::string& name) {
        GameObject* target = world_->find(name);
        ASSERT_NE(target, nullptr) << "no active " << name;
        const Vec2 at = world_->system<UiSystem>()->screenCenter(*target);
        Input& input = *world_->system<Input>();
        input.injectMouseMove(at);
        input.injectMouseButton(0, true);
        world_->runFrames(1);
        input.injectMouseButton(0, false);
        world_->runFrames(1);
    }
    // Frames until the active scene is `name` (a load completes after the frame that asks for it).
    bool reaches(const std::string& name, int frames = 10) {
        for (int i = 0; i < frames && world_->activeSceneName() != name; ++i) world_->runFrames(1);
        return world_->activeSceneName() == name;
    }
    // The display model on the stand, once the frame that replaced it has ended.
    GameObject* shownTruck() { return world_->findWithTag("Player"); }

private:
    static std::unique_ptr<World> makeWorld() { return testsupport::headlessGameWorld(); }
    std::unique_ptr<World> world_;
};

} // namespace cargo_menu_test
