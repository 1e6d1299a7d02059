/*
 * Plays small generated scenes and checks what stored preferences do to the truck that appears in
 * them. CargoWorld writes the scenes and two truck templates to a temporary folder, a test stores
 * integer keys with set(), and play() loads a scene and runs one frame, after which the truck, its
 * drive model and the ItemManager can be read. Keys therefore go in before play(). The expected
 * values come from the same small functions that fill the templates' tables, so a test names a
 * level or palette index and not a raw number.
 */
#include "engine/EngineSetup.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/GameSetup.h"
#include "game/cargo/ItemManager.h"
#include "game/vehicle/VehicleController2017.h"
#include "support/TempContent.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace engine;
using game::ItemManager;
using game::VehicleController2017;

namespace {

// Level tables that differ from the drive model's defaults at every level.
float engineAt(int level) { return 2000.0f + 100.0f * level; }
// Each level gives its own value, so reading the wrong level shows up: level 0 is 60, level 4 is
// 72 and level 10 is 90.
float speedAt(int level) { return 60.0f + 3.0f * level; }
float fuelAt(int level) { return 0.5f + 0.1f * level; }
// Red carries the palette index and blue the truck, so a colour from the wrong slot or the wrong
// truck fails the comparison: paintAt(5, 1) is {0.5, 0.5, 0.5, 1}, paintAt(5, 0) has blue 0.
Color paintAt(int index, int truck) { return {index / 10.0f, 0.5f, truck / 2.0f, 1}; }

// Writes a JSON array of eleven numbers for levels 0 to 10, which makes 11 the first level past
// the end.
std::string table(float (*at)(int)) {
    std::string list = "[";
    for (int level = 0; level <= 10; ++level) list += (level ? ", " : "") + std::to_string(at(level));
    return list + "]";
}

// Eight colours as nested JSON arrays, so 7 is the last valid index. The alpha is written as a
// plain 1 and has to agree with paintAt.
std::string palette(int truck) {
    std::string list = "[";
    for (int i = 0; i < 8; ++i) {
        const Color c = paintAt(i, truck);
        list += (i ? ", [" : "[") + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", 1]";
    }
    return list + "]";
}

// Truck n: body renderer on the material "paint<n>", paint, drive model and upgrades, and rain.
// The drive model and the run manager stay disabled: only the fields the loaders write matter.
std::string truckTemplate(int n) {
    const std::string name = "Truck" + std::to_string(n);
    // The quotes are part of the string, because it is spliced in as a complete JSON value in two
    // places.
    const std::string material = "\"paint" + std::to_string(n) + "\"";
    return R"({"objects": [{"name": ")" + name + R"(", "tag": "Player", "components": [
      {"type": "MeshRenderer", "fields": {"material": )" + material + R"(}},
      {"type": "ColorLoader", "fields": {"Colors": )" + palette(n) + R"(, "mat": )" + material +
           R"(, "CarID": ")" + std::to_string(n) + R"("}},
      {"type": "VehicleController2017", "enabled": false},
      {"type": "UpgradeLoader", "fields": {"enginePower": )" + table(engineAt) + R"(, "maxSpeed": )" + table(speedAt) +
           R"(, "fuelUpgrade": )" + table(fuelAt) + R"(, "rain": ")" + name + R"(/Rain"}}
    ], "children": [{"name": "Rain"}]}]})";
}

// The vehicle list has two entries, so a stored TruckID of 2 is just past its end. The names must
// match the templates that CargoWorld writes.
const char* kCargoScene = R"({"objects": [
  {"name": "SpawnPoint", "position": [12, 0.5, -30], "rotation": [0, 135, 0]},
  {"name": "Spawner", "components": [
    {"type": "VehicleSpawner", "fields": {"vehicles": ["truck0", "truck1"], "spawnPoint": "SpawnPoint"}}
  ]},
  {"name": "Run", "components": [{"type": "ItemManager", "enabled": false}]}
]})";

const Vec3 kSpawnPosition{12, 0.5f, -30};

class CargoWorld {
public:
    CargoWorld() : world_(options(content_.dir())) {
        // The three scenes have identical content, so a difference in behaviour between them can
        // come only from the scene's name.
        for (const char* scene : {"MainLevel", "Garage", "CargoMenu"}) content_.scene(scene, kCargoScene);
        for (int n = 0; n < 2; ++n) {
            content_.templ("truck" + std::to_string(n), truckTemplate(n));
            // The template's renderer and its ColorLoader both refer to this material by name, so
            // it has to be registered before a scene is played.
            world_.assets().add("paint" + std::to_string(n), std::make_shared<Material>(ShaderKind::Lit));
        }
        registerEngineComponents(world_.registry());
        game::registerGameComponents(world_.registry());
    }
    World& world() { return world_; }
    void set(const std::map<std::string, int>& keys) {
        for (auto& [key, value] : keys) world_.prefs().setInt(key, value);
    }
    void play(const std::string& scene = "MainLevel") {
        // A failed ASSERT returns from play() alone; the calling test carries on.
        ASSERT_TRUE(world_.loadSceneNow(scene));
        world_.frame(0.02f);
    }
    // Null when no truck was spawned. drive(), paint() and raining() dereference the result
    // unchecked, so a test that expects no truck must not call them.
    GameObject* truck() { return world_.findWithTag("Player"); }
    VehicleController2017& drive() { return *truck()->getComponent<VehicleController2017>(); }
    ItemManager& run() { return *world_.findObjectOfType<ItemManager>(); }
    Color paint() { return truck()->getComponent<MeshRenderer>()->drawnMaterial()->color(); }
    bool raining() { return truck()->findChild("Rain")->activeSelf(); }

private:
    static WorldOptions options(const std::string& dir) {
        WorldOptions o;
        o.contentDir = dir;
        return o;
    }
    // Declared before world_ because the world's options need its folder; it is also destroyed
    // after the world.
    testsupport::TempContent content_{{"MainLevel", "Garage", "CargoMenu"}};
    World world_;
};

// The palette passes through std::to_string, which keeps six decimals, so the colours are compared
// with a tolerance.
void expectColor(const Color& got, const Color& wanted) {
    EXPECT_NEAR(got.r, wanted.r, 1e-5f);
    EXPECT_NEAR(got.g, wanted.g, 1e-5f);
    EXPECT_NEAR(got.b, wanted.b, 1e-5f);
    EXPECT_NEAR(got.a, wanted.a, 1e-5f);
}

TEST(VehicleLoaders, TheChosenTruckStandsAtTheSpawnPointPaintedAndUpgraded) {
    struct Case {
        const char* name;
        std::map<std::string, int> keys;
        // Indexes and levels, not final values; the checks below turn them into values with
        // paintAt, engineAt, speedAt and fuelAt.
        int truck, paint, engine, speed, fuel;
    };
    // The second case stores different levels for truck 0 as decoys. Truck 1 should get engine
    // 2300, speed 90 and fuel 1.2; reading Engine0 by mistake would give 2900.
    const Case cases[] = {
        {"a new player: truck 0 at level 0 in paint 0", {}, 0, 0, 0, 0, 0},
        {"truck 1 reads its own keys only",
         {{"TruckID", 1}, {"TruckColor1", 5}, {"Engine1", 3}, {"Speed1", 10}, {"Fuel1", 7},
          {"TruckColor0", 2}, {"Engine0", 9}, {"Speed0", 9}, {"Fuel0", 9}},
         1, 5, 3, 10, 7},
        {"truck 0 at the top levels", {{"TruckColor0", 7}, {"Engine0", 10}, {"Speed0", 10}, {"Fuel0", 10}}, 0, 7, 10, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CargoWorld w;
        w.set(c.keys);
        w.play();
        ASSERT_NE(w.truck(), nullptr);
        EXPECT_EQ(w.world().findAllWithTag("Player").size(), 1u);
        EXPECT_EQ(w.truck()->name, "Truck" + std::to_string(c.truck));
        const Transform& at = w.truck()->transform();
        EXPECT_NEAR(glm::length(at.position() - kSpawnPosition), 0, 1e-4f);
        EXPECT_NEAR(at.eulerAngles().y, 135, 1e-3f);
        expectColor(w.paint(), paintAt(c.paint, c.truck));
        EXPECT_FLOAT_EQ(w.drive().enginePower, engineAt(c.engine));
        EXPECT_FLOAT_EQ(w.drive().maxSpeed, speedAt(c.speed));
        // The fuel value lands on the scene's ItemManager although its table belongs to the
        // truck's UpgradeLoader.
        EXPECT_FLOAT_EQ(w.run().FualInterval, fuelAt(c.fuel));
        EXPECT_TRUE(w.raining());
    }
}

TEST(VehicleLoaders, APaintIndexOutsideThePaletteLeavesTheBodyAsItIs) {
    // One below the first index, one past the last of the eight, and one far outside.
    for (int stored : {-1, 8, 100}) {
        SCOPED_TRACE(stored);
        CargoWorld w;
        LogCapture log;
        w.set({{"TruckColor0", stored}});
        w.play();
        expectColor(w.paint(), Color::white());
        // A bad paint index is passed over silently, unlike the truck and upgrade indexes in the
        // next test.
        EXPECT_FALSE(log.contains("ColorLoader"));
    }
}

TEST(VehicleLoaders, AStoredIndexOutsideItsListLogsOneLineAndAbandonsThatStep) {
    // Default-constructed objects supply the values that untouched fields should still have.
    const VehicleController2017 defaults;
    const ItemManager runDefaults;
    struct Case {
        const char* name;
        std::map<std::string, int> keys;
        const char* component;
        const char* problem;
        bool truckSpawned;
        float engine, speed, fuel; // what the fields hold afterwards
    };
    // The upgrades are applied as engine, speed, fuel, and a bad index ends the sequence. Engine
    // level 11 leaves all three at their defaults, while fuel level -1 comes after engine 2200 and
    // speed 60 have been written.
    const Case cases[] = {
        {"no truck 2", {{"TruckID", 2}}, "VehicleSpawner on 'Spawner'", "\"TruckID\" holds 2", false, 0, 0, 0},
        {"engine level 11", {{"Engine0", 11}}, "UpgradeLoader on 'Truck0'", "\"Engine0\" holds 11", true,
         defaults.enginePower, defaults.maxSpeed, runDefaults.FualInterval},
        {"fuel level -1", {{"Fuel0", -1}, {"Engine0", 2}}, "UpgradeLoader on 'Truck0'", "\"Fuel0\" holds -1", true,
         engineAt(2), speedAt(0), runDefaults.FualInterval},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CargoWorld w;
        LogCapture log;
        w.set(c.keys);
        w.play();
        EXPECT_EQ(log.count(c.component), 1u);
        EXPECT_TRUE(log.contains(c.problem));
        ASSERT_EQ(w.truck() != nullptr, c.truckSpawned);
        // Without a truck there is no drive model to read, so the zeros in that case are never
        // compared.
        if (!c.truckSpawned) continue;
        EXPECT_FLOAT_EQ(w.drive().enginePower, c.engine);
        EXPECT_FLOAT_EQ(w.drive().maxSpeed, c.speed);
        EXPECT_FLOAT_EQ(w.run().FualInterval, c.fuel);
    }
}

TEST(VehicleLoaders, GarageAndMenuScenesOnlyHideTheRain) {
    const VehicleController2017 defaults;
    const ItemManager runDefaults;
    for (const char* scene : {"Garage", "CargoMenu"}) {
        SCOPED_TRACE(scene);
        CargoWorld w;
        // Levels above 0 would show if they were applied: engine 2300, speed 72 and fuel 1.0
        // instead of the defaults.
        w.set({{"Engine0", 3}, {"Speed0", 4}, {"Fuel0", 5}, {"TruckColor0", 4}});
        w.play(scene);
        ASSERT_NE(w.truck(), nullptr);
        EXPECT_FALSE(w.raining());
        EXPECT_FLOAT_EQ(w.drive().enginePower, defaults.enginePower);
        EXPECT_FLOAT_EQ(w.drive().maxSpeed, defaults.maxSpeed);
        EXPECT_FLOAT_EQ(w.run().FualInterval, runDefaults.FualInterval);
        // The paint is the truck's look, shown in every scene.
        expectColor(w.paint(), paintAt(4, 0));
    }
}

} // namespace
