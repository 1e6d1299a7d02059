// The world saves the store at every frame's end and moves progress into the main file
// at scene loads.
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "prefs_fixture.h"
#include "support/TempContent.h"

#include <gtest/gtest.h>

namespace {
using namespace engine;
using namespace prefs_fixture;

// Unlocks the next route level in its first update, as a won level does, and then asks for
// the menu when `nextScene` is set.
class LevelWon : public Component {
public:
    std::string nextScene;
    void update() override {
        if (done_) return;
        done_ = true;
        world().prefs().setString("levelslide3", "unlocked");
        if (!nextScene.empty()) world().loadScene(nextScene);
    }

private:
    bool done_ = false;
};

class PrefsWorldTest : public PrefsFileTest {
protected:
    void SetUp() override {
        PrefsFileTest::SetUp();
        content_.scene("Level", R"({"objects": [{"name": "GamePlay"}]})");
        content_.scene("Menu", R"({"objects": [{"name": "LevelSelection"}]})");
        WorldOptions options;
        options.contentDir = content_.dir();
        options.prefsPath = file("prefs.sqlite");
        world_ = std::make_unique<World>(options);
        ASSERT_TRUE(world_->loadSceneNow("Level"));
    }
    void TearDown() override {
        world_.reset();
        PrefsFileTest::TearDown();
    }

    testsupport::TempContent content_{{"Level", "Menu"}};
    std::unique_ptr<World> world_;
};

TEST_F(PrefsWorldTest, ValueWrittenInAFinishedFrameIsOnDiskForAnotherConnection) {
    world_->find("GamePlay")->addComponent<LevelWon>();
    world_->frame(1.0f / 60.0f);
    EXPECT_EQ(rowsOf(file("prefs.sqlite"))["levelslide3"], "string:unlocked");
}

TEST_F(PrefsWorldTest, SceneLoadMovesProgressIntoTheMainFile) {
    world_->find("GamePlay")->addComponent<LevelWon>().nextScene = "Menu";
    world_->frame(1.0f / 60.0f);
    ASSERT_EQ(world_->activeSceneName(), "Menu");
    // Were the write-ahead log lost now (a crash, a damaged log), the unlock would remain.
    EXPECT_EQ(rowsOfMainFileAlone(file("prefs.sqlite"))["levelslide3"], "string:unlocked");
}

} // namespace
