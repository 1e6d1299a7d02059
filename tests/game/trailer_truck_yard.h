#pragma once
// The four-wheeled truck and its trailer from the shipped template (content/templates/
// trailer_truck.json), on a wide flat yard, driven through its TruckInput with the real
// keyboard. Without the trailer, the same template less the trailer and its lamps.
#include "engine/EngineSetup.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/geometry/Heightfield.h"
#include "engine/input/Input.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/WheelCollider.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/GameSetup.h"
#include "game/menus/saved_state.h"
#include "game/vehicle/Trailer.h"
#include "game/vehicle/TruckAudio.h"
#include "game/vehicle/TruckController.h"
#include "game/vehicle/TruckInput.h"
#include "platform/vehicle/VehicleMath.h"
#include "support/TempContent.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace trailer_truck_test {

using namespace engine;

inline constexpr char kTemplate[] = "trailer_truck";

class TrailerTruckYard {
public:
    static constexpr float kFrame = 1.0f / 60;

    struct Options {
        std::string scene = "Yard";         // the active scene's name (garage rule)
        bool withTrailer = true;
        std::optional<int32_t> nightMode;   // stored "NightMode" before the truck starts
        Vec3 at{0, 0, -1500};
        float settle = 1.5f;                // seconds on the springs before the test drives
        const char* sceneObjects = "[]";    // the scene's own objects, loaded with it
        // Runs once the truck is in the scene, before its first frame.
        std::function<void(TrailerTruckYard&)> prepare;
    };

    TrailerTruckYard() : TrailerTruckYard(Options{}) {}
    explicit TrailerTruckYard(const Options& options)
        : content_({options.scene}), world_(contentIn(content_, options.scene, options.sceneObjects)) {
        registerEngineComponents(world_.registry());
        game::registerGameComponents(world_.registry());
        installEngineSystems(world_, EngineConfig{});
        world_.loadSceneNow(options.scene);
        if (options.nightMode) world_.prefs().setInt(game::saved_state::kNightMode, *options.nightMode);

        GameObject& ground = world_.createObject("Ground");
        ground.transform().setPosition({-2000, 0, -2000});
        auto flat = std::make_shared<Heightfield>();
        flat->resize(65, {4000, 0, 4000});
        ground.addComponent<TerrainCollider>().heightfield = flat;

        instantiate(options.withTrailer, options.at);
        // The joint holds the two as they stand before the first step.
        if (options.withTrailer) hitchInTruck_ = truck().transform().inverseTransformPoint(hitchOnTrailer());
        if (options.prepare) options.prepare(*this);
        run(options.settle);
    }

    World& world() { return world_; }
    Input& input() { return *world_.system<Input>(); }
    GameObject& object(const std::string& path) {
        for (const auto& o : world_.objects())
            if (o->path() == path) return *o;
        throw std::runtime_error("no object " + path);
    }
    GameObject& truck() { return object("TrailerTruck/Truck"); }
    GameObject& trailerObject() { return object("TrailerTruck/Trailer"); }
    GameObject& controls() { return object("TrailerTruck/Controls"); }
    game::TruckController& controller() { return *truck().getComponent<game::TruckController>(); }
    game::TruckAudio& audio() { return *truck().getComponent<game::TruckAudio>(); }
    game::Trailer& trailer() { return *trailerObject().getComponent<game::Trailer>(); }
    game::TruckInput& driver() { return *controls().getComponent<game::TruckInput>(); }
    HingeJoint& hitch() { return *trailerObject().getComponent<HingeJoint>(); }
    Rigidbody& body() { return *truck().getComponent<Rigidbody>(); }
    WheelCollider& wheel(int i) { return *controller().Wheel_Colliders[static_cast<size_t>(i)]; }

    float forwardSpeed() { return glm::dot(body().velocity(), truck().transform().forward()); }
    float kmh() { return forwardSpeed() * 3.6f; }
    float along() { return glm::dot(truck().transform().position(), Vec3(0, 0, 1)); }
    // The hitch as the trailer and as the truck hold it, in world space.
    Vec3 hitchOnTrailer() { return trailerObject().transform().transformPoint(hitch().anchor); }
    Vec3 hitchOnTruck() { return truck().transform().transformPoint(hitchInTruck_); }

    // A key held down (true) or let go, from the next frame on.
    void key(Key k, bool down) { input().injectKey(k, down); }
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) world_.frame(kFrame);
    }
    // Seconds until `done` holds, or a negative value after `limit`.
    template <class Done>
    float runUntil(float limit, Done done) {
        for (int i = 1; i <= static_cast<int>(limit / kFrame); ++i) {
            world_.frame(kFrame);
            if (done()) return static_cast<float>(i) * kFrame;
        }
        return -1;
    }

private:
    static WorldOptions contentIn(const testsupport::TempContent& content, const std::string& scene, const char* objects) {
        namespace fs = std::filesystem;
        content.scene(scene, std::string(R"({"objects": )") + objects + "}");
        const fs::path shipped(HAULROAD_CONTENT_DIR);
        const fs::path dir(content.dir());
        fs::create_directory_symlink(shipped / "sounds", dir / "sounds");
        fs::create_directory_symlink(shipped / "materials", dir / "materials");
        fs::create_symlink(shipped / "templates" / (std::string(kTemplate) + ".json"),
                           dir / "templates" / (std::string(kTemplate) + ".json"));
        WorldOptions options;
        options.contentDir = content.dir();
        return options;
    }

    // The template as it stands (any problem loading it fails the test), or less its trailer:
    // then its brake lamps, which ride on the trailer, move to the truck's tail.
    void instantiate(bool withTrailer, Vec3 at) {
        const std::string file = content_.dir() + "/templates/" + kTemplate + ".json";
        std::string error;
        auto data = parseJsonFile(file, &error);
        if (!data) throw std::runtime_error(error);
        if (!withTrailer) dropTrailer(*data);
        Pose pose{at, Quat(1, 0, 0, 0)};
        LoadReport report = instantiateData(world_, *data, file, nullptr, &pose);
        if (!report.problems.empty()) throw std::runtime_error(report.problems.front());
        if (report.roots.size() != 1) throw std::runtime_error("the template should hold one root");
    }
    static void dropTrailer(nlohmann::json& data) {
        nlohmann::json& parts = data["objects"][0]["children"];
        for (auto it = parts.begin(); it != parts.end();)
            it = (*it)["name"] == "Trailer" ? parts.erase(it) : it + 1;
        nlohmann::json& truck = parts[0];
        truck["children"].push_back(nlohmann::json::parse(R"({"name": "TailLamps", "children": [
            {"name": "L", "position": [-1, 1, -2.7], "components": [{"type": "Light", "fields": {"intensity": 1}}]},
            {"name": "R", "position": [1, 1, -2.7], "components": [{"type": "Light", "fields": {"intensity": 1}}]}]})"));
        for (auto& component : truck["components"])
            if (component["type"] == "TruckController")
                component["fields"]["backLights"] = {"TrailerTruck/Truck/TailLamps/L#Light", "TrailerTruck/Truck/TailLamps/R#Light"};
    }

    testsupport::TempContent content_;
    World world_;
    Vec3 hitchInTruck_{0, 0, 0};
};

} // namespace trailer_truck_test
