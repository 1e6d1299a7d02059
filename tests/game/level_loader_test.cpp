/*
 * Checks which level root a loader component activates for a stored "LevelID", and in which
 * scenes. A helper world writes the same scene text under three scene names, stores the index if
 * one is given, then loads a scene and runs a single frame. The tests look the roots up by name
 * afterwards and examine their active flags, parents and positions.
 */
#include "engine/EngineSetup.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/GameSetup.h"
#include "support/TempContent.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace engine;

namespace {

// Three level roots under one parent, kept inactive, and the loader that picks one.
const char* kLevelScene = R"({"objects": [
  {"name": "Levels", "position": [10, 0, 5], "children": [
    {"name": "Level0", "active": false, "position": [1, 0, 0]},
    {"name": "Level1", "active": false, "position": [2, 0, 0]},
    {"name": "Level2", "active": false, "position": [3, 0, 0]}
  ]},
  {"name": "Loader", "components": [
    {"type": "LevelLoader", "fields": {"Levels": ["Levels/Level0", "Levels/Level1", "Levels/Level2"]}}
  ]}
]})";

class LevelWorld {
public:
    LevelWorld() : world_(options(content_.dir())) {
        for (const char* name : kScenes) content_.scene(name, kLevelScene);
        registerEngineComponents(world_.registry());
        game::registerGameComponents(world_.registry());
    }
    // Loads `scene` with "LevelID" as given (absent when not) and runs its first frame.
    void play(const std::string& scene, std::optional<int> levelId) {
        if (levelId) world_.prefs().setInt("LevelID", *levelId);
        ASSERT_TRUE(world_.loadSceneNow(scene));
        world_.frame(0.02f);
    }
    // Searches by name instead of by path, because the chosen root leaves "Levels" and its path
    // changes with it. A missing root throws, so the test stops there.
    GameObject& level(int i) {
        for (auto& o : world_.objects())
            if (o->name == "Level" + std::to_string(i)) return *o;
        throw std::runtime_error("no level " + std::to_string(i));
    }
    int activeLevels() {
        int n = 0;
        for (int i = 0; i < 3; ++i) n += level(i).activeSelf();
        return n;
    }

private:
    static constexpr const char* kScenes[] = {"MainLevel", "Garage", "CargoMenu"};
    static WorldOptions options(const std::string& dir) {
        WorldOptions o;
        o.contentDir = dir;
        return o;
    }
    // Must stay declared before world_: members are built in declaration order, and world_ takes
    // its options from content_.dir().
    testsupport::TempContent content_{{"MainLevel", "Garage", "CargoMenu"}};
    World world_;
};

TEST(LevelLoader, ActivatesExactlyTheChosenRootAndMakesItARootObject) {
    struct Case {
        std::optional<int> levelId;
        int chosen;
    };
    for (const Case& c : {Case{std::nullopt, 0}, Case{0, 0}, Case{1, 1}, Case{2, 2}}) {
        SCOPED_TRACE(c.chosen);
        LevelWorld w;
        w.play("MainLevel", c.levelId);
        GameObject& level = w.level(c.chosen);
        EXPECT_TRUE(level.activeInHierarchy());
        EXPECT_EQ(w.activeLevels(), 1);
        EXPECT_EQ(level.parent(), nullptr);
        // The parent's x of 10 plus the local 1 + chosen: Level2 must end at 10 + 3 = 13 although
        // its parent is gone.
        EXPECT_NEAR(glm::length(level.transform().position() - Vec3(11.0f + c.chosen, 0, 5)), 0, 1e-5f); // kept its place
    }
}

TEST(LevelLoader, AStoredIndexOutsideTheListLogsOneLineAndActivatesNothing) {
    // The three roots have indices 0 to 2, so these are the nearest values outside both ends.
    for (int levelId : {3, -1}) {
        SCOPED_TRACE(levelId);
        LevelWorld w;
        LogCapture log;
        w.play("MainLevel", levelId);
        EXPECT_EQ(w.activeLevels(), 0);
        EXPECT_EQ(log.count("LevelLoader on 'Loader'"), 1u);
        EXPECT_TRUE(log.contains("\"LevelID\" holds " + std::to_string(levelId)));
    }
}

TEST(LevelLoader, GarageAndMenuScenesAreLeftAlone) {
    for (const char* scene : {"Garage", "CargoMenu"}) {
        SCOPED_TRACE(scene);
        LevelWorld w;
        LogCapture log;
        // 1 is a valid choice in MainLevel, so an untouched Level1 here shows that the scene
        // decides.
        w.play(scene, 1);
        EXPECT_EQ(w.activeLevels(), 0);
        EXPECT_EQ(w.level(1).parent()->name, "Levels");
        EXPECT_FALSE(log.contains("LevelLoader"));
    }
}

} // namespace
