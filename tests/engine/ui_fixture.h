/*
 * Runs UI tests without a window: scene JSON is built from strings, loaded into a world, driven by
 * injected pointer input and checked through what a recorder component logged. Scene bindings
 * target the recorder by name, so a test can compare the exact sequence of calls. Injected input
 * is seen when a frame runs, which is why the pointer helpers end with one.
 */
#pragma once
#include "engine/EngineSetup.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSetup.h"
#include "engine/ui/UiSetup.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uitest {

// Records the operations scene bindings call on it.
class Recorder : public engine::Component {
public:
    std::vector<std::string> calls;
    void Plain() { calls.push_back("Plain"); }
    void Number(int n) { calls.push_back("Number " + std::to_string(n)); }
    void Named(const std::string& s) { calls.push_back("Named " + s); }
    void Flag(bool b) { calls.push_back(std::string("Flag ") + (b ? "true" : "false")); }
    void Amount(float f) { calls.push_back("Amount " + std::to_string(f)); }
};

// A headless world with input and UI on a 1280 x 720 screen (scale 1: reference units are pixels).
class UiWorld : public ::testing::Test {
protected:
    UiWorld() {
        engine::registerUiComponents(world.registry());
        // These operation names are what a binding's "op" in the scene JSON refers to, so they
        // must be registered before a scene is loaded.
        world.registry()
            .add<Recorder>("Recorder")
            .op("Plain", &Recorder::Plain)
            .op("Number", &Recorder::Number)
            .op("Named", &Recorder::Named)
            .op("Flag", &Recorder::Flag)
            .op("Amount", &Recorder::Amount);
        engine::installInput(world, engine::EngineConfig{});
        engine::installUi(world, engine::EngineConfig{});
        input = world.system<engine::Input>();
        ui = world.system<engine::UiSystem>();
    }

    std::vector<engine::GameObject*> load(const std::string& json) {
        auto report = engine::instantiateData(world, nlohmann::json::parse(json), "ui.json", nullptr, nullptr);
        // A load problem fails the test but does not stop it; the first problem is printed.
        EXPECT_TRUE(report.problems.empty()) << (report.problems.empty() ? "" : report.problems.front());
        return report.roots;
    }
    engine::GameObject& object(const std::string& path) {
        engine::GameObject* o = world.find(path);
        // Throwing ends the test with the path in the message, where a null would be dereferenced
        // by the caller.
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    // Needs a loaded scene that holds a Recorder, since the result is dereferenced unchecked;
    // canvasScene puts one in.
    Recorder& recorder() { return *world.findObjectOfType<Recorder>(); }

    void frame() { world.frame(1.0f / 60.0f); }
    // A finger (or the mouse, finger -1) down at one point and up at another, a frame each.
    void press(engine::Vec2 at, int finger = -1) {
        if (finger < 0) {
            // The position goes in before the button, so the press happens at the new point.
            input->injectMouseMove(at);
            input->injectMouseButton(0, true);
        } else {
            input->injectTouch(finger, engine::TouchPhase::Began, at);
        }
        frame();
    }
    void move(engine::Vec2 to, int finger = -1) {
        if (finger < 0) input->injectMouseMove(to);
        else input->injectTouch(finger, engine::TouchPhase::Moved, to);
        frame();
    }
    void release(engine::Vec2 at, int finger = -1) {
        if (finger < 0) {
            input->injectMouseMove(at);
            input->injectMouseButton(0, false);
        } else {
            input->injectTouch(finger, engine::TouchPhase::Ended, at);
        }
        frame();
    }
    void tap(engine::Vec2 at) {
        press(at);
        release(at);
    }
    // The centre is worked out once, so press and release share a point even if the press moves
    // the widget.
    void tap(const std::string& path) { tap(ui->screenCenter(object(path))); }

    engine::World world;
    engine::Input* input = nullptr;
    engine::UiSystem* ui = nullptr;
};

// A canvas holding the given children (JSON objects, comma-separated).
inline std::string canvasScene(const std::string& children, int sortingOrder = 0, const std::string& name = "Canvas") {
    // The recorder sits on a root object "Log", which bindings address as "Log#Recorder". The text
    // ends in "]}]}", closing children, canvas, objects and scene.
    return R"({"objects": [{"name": "Log", "components": [{"type": "Recorder"}]},
      {"name": ")" + name + R"(", "components": [{"type": "Canvas", "fields": {"sortingOrder": )" +
           std::to_string(sortingOrder) + R"(}}], "children": [)" + children + "]}]}";
}

// A widget object: a rectangle at (x, y) of the bottom-left corner, w x h, with components.
inline std::string widget(const std::string& name, float x, float y, float w, float h, const std::string& components,
                          const std::string& children = "", bool active = true) {
    // With anchors and pivot at zero, x and y count from the parent's bottom-left corner. The
    // components text follows a comma, so it must not be empty.
    auto n = [](float v) { return std::to_string(v); };
    return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") + R"(, "components": [{"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0],
        "pivot": [0, 0], "anchoredPosition": [)" + n(x) + ", " + n(y) + R"(], "sizeDelta": [)" + n(w) + ", " + n(h) +
           "]}}, " + components + R"(], "children": [)" + children + "]}";
}

} // namespace uitest
