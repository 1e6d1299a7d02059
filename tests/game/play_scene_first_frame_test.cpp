#include "app/Game.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "support/GameWorld.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Notes in each late update, the last step before the frame is drawn, whether its object's
// camera is on: what the frame draws with.
class CameraOnProbe : public Component {
public:
    std::vector<bool> onInFrame;
    void lateUpdate() override { onInFrame.push_back(getComponent<Camera>()->enabled()); }
};

// The free camera waits in every play scene until the camera list picks it: the first frame
// draws the play camera alone (drawing the free camera's view over it as well cost the route's
// first frame six times the triangles of a later one, and showed it to the player for a frame).
TEST(PlaySceneFirstFrame, DrawsThePlayCameraOnlyFromTheFirstFrame) {
    for (const char* scene : {"truckgame 1", "MainLevel", "MainLevelNight"}) {
        SCOPED_TRACE(scene);
        auto world = testsupport::routeGameWorld(1, 1);
        world->prefs().setInt("Loaded", 3);
        ASSERT_TRUE(world->loadSceneNow(scene));
        auto& fly = world->find("Fly Camera")->addComponent<CameraOnProbe>();
        auto& play = world->find("Main Camera")->addComponent<CameraOnProbe>();
        world->runFrames(3);
        EXPECT_EQ(fly.onInFrame, std::vector<bool>({false, false, false}));
        EXPECT_EQ(play.onInFrame, std::vector<bool>({true, true, true}));
    }
}

} // namespace
