#pragma once
// A world on a throw-away content folder holding the route scenes (all empty), with every game
// component registered: enough for menu components to load scenes by name and by index.
#include "engine/core/World.h"
#include "game/GameSetup.h"
#include "support/TempContent.h"

#include <string>

namespace menus_test {

class MenuWorld {
public:
    MenuWorld() : world_(options(content_.dir())) {
        for (const char* name : {"MainMenu", "selecttruck", "Level Selection", "truckgame 1"})
            content_.scene(name, R"({"objects": []})");
        game::registerGameComponents(world_.registry());
    }
    engine::World& world() { return world_; }
    engine::GameObject& object(const std::string& name, bool active = true) {
        engine::GameObject& o = world_.createObject(name);
        o.setActive(active);
        return o;
    }
    void run(float seconds, float step = 0.05f) {
        for (float t = 0; t < seconds - 1e-4f; t += step) world_.frame(step);
    }
    // Frames until the active scene is `name` (background loads finish a frame or more later).
    bool reaches(const std::string& name, int frames = 200) {
        for (int i = 0; i < frames && world_.activeSceneName() != name; ++i) world_.frame(0.02f);
        return world_.activeSceneName() == name;
    }

private:
    static engine::WorldOptions options(const std::string& dir) {
        engine::WorldOptions o;
        o.contentDir = dir;
        return o;
    }
    testsupport::TempContent content_{{"MainMenu", "selecttruck", "Level Selection", "truckgame 1"}};
    engine::World world_;
};

} // namespace menus_test
