/*
 * Checks the culling distances, the free-flying camera, the list of cameras shown one at a time
 * and the drag switch. Most tests build their objects by hand in a SettingsWorld, set the
 * component fields, step frames and read back transforms, angles or enabled flags. The last one
 * loads the play scenes instead and fires the VIEW button's own click operations, which checks the
 * wiring stored in those scenes. The drag switch is a static shared by the whole process, so its
 * test puts back the value it found.
 */
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "game/cameras/CameraCulling.h"
#include "game/cameras/CameraManager.h"
#include "game/cameras/CameraMove.h"
#include "game/cameras/DragCamera.h"
#include "game/cameras/flyControllerScript.h"
#include "settings_world.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

using namespace engine;
using settings_test::SettingsWorld;

namespace {

TEST(CameraCulling, GivesEachLayerItsDistanceTheLaterEntryWinning) {
    struct Case {
        const char* name;
        int ids[4];
        float distances[4];
        std::vector<std::pair<int, float>> expected; // layer, distance; every other layer 900
    };
    // The second case writes layer 8 twice, and 120 replaces 250. In the third, all four entries
    // name layer 0, so the last distance, 310, remains and the other layers keep the default.
    const Case cases[] = {
        {"four layers", {8, 9, 10, 11}, {250, 120, 60, 40}, {{8, 250}, {9, 120}, {10, 60}, {11, 40}, {0, 900}}},
        {"8 listed twice", {8, 8, 3, 4}, {250, 120, 60, 40}, {{8, 120}, {3, 60}, {4, 40}}},
        {"nothing listed", {0, 0, 0, 0}, {300, 300, 300, 310}, {{0, 310}, {1, 900}, {31, 900}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsWorld w;
        GameObject& eye = w.world.createObject("Eye");
        auto& camera = eye.addComponent<Camera>();
        auto& culling = eye.addComponent<game::CameraCulling>();
        culling.defaultDistance = 900;
        // The component has separate numbered fields; gathering their addresses lets one loop fill
        // them in.
        int* ids[] = {&culling.LayerID1, &culling.LayerID2, &culling.LayerID3, &culling.LayerID4};
        float* distances[] = {&culling.LayerDistance1, &culling.LayerDistance2, &culling.LayerDistance3, &culling.LayerDistance4};
        for (int i = 0; i < 4; ++i) {
            *ids[i] = c.ids[i];
            *distances[i] = c.distances[i];
        }
        // The distances are applied when the component runs, so the fields must be filled in
        // before this frame.
        w.frame();
        EXPECT_FLOAT_EQ(camera.farClipPlane, 900);
        // An ASSERT, because the loop below indexes by layer number and would read past the end of
        // a shorter list.
        ASSERT_EQ(camera.layerCullDistances.size(), 32u);
        for (const auto& [layer, distance] : c.expected) {
            EXPECT_FLOAT_EQ(camera.layerCullDistances[size_t(layer)], distance) << "layer " << layer;
            EXPECT_FLOAT_EQ(camera.cullDistanceFor(layer), distance) << "what the renderer culls by";
        }
    }
}

class FlyWorld : public SettingsWorld {
public:
    FlyWorld() {
        GameObject& object = world.createObject("Fly Camera");
        // The script shares an object with this camera and moves only while the camera is enabled.
        camera = &object.addComponent<Camera>();
        fly = &object.addComponent<game::flyControllerScript>();
        input = world.system<Input>();
    }
    Vec3 position() const { return fly->transform().position(); }
    Camera* camera = nullptr;
    game::flyControllerScript* fly = nullptr;
    Input* input = nullptr;
};

// The expected z values add up frame by frame: 15, then a 0.2 step to 15.2, another to 15.4 with
// shift just pressed, and a doubled 0.4 step to 15.8. The paused frame adds the same 0.4 and
// reaches 16.2.
TEST(flyControllerScript, MovesPerFrameAlongItsViewFasterWithShift) {
    FlyWorld w;
    w.input->injectAxis("Vertical", 1);
    w.frame();
    EXPECT_NEAR(w.position().z, 15, 1e-4f) << "the default speed serves the first frame only";
    w.frame();
    EXPECT_NEAR(w.position().z, 15.2f, 1e-4f);
    w.input->injectKey(Key::LeftShift, true);
    w.frame(); // shift is read after this frame's step
    w.frame();
    EXPECT_NEAR(w.position().z, 15.8f, 1e-4f);

    // Not scaled by the frame time: it flies while the game is paused.
    w.world.time().setTimeScale(0);
    w.frame();
    EXPECT_NEAR(w.position().z, 16.2f, 1e-4f);
    w.input->injectKey(Key::LeftShift, false);
    w.input->clearInjectedAxis("Vertical");
    // Shift is read after the step, so its release takes effect one frame later. Without this
    // frame the sideways and upward steps below would still be doubled.
    w.frame(); // back to the plain step

    const Vec3 before = w.position();
    w.input->injectAxis("Horizontal", -1);
    w.input->injectKey(Key::Space, true);
    w.frame();
    EXPECT_NEAR(w.position().x - before.x, -0.2f, 1e-4f);
    EXPECT_NEAR(w.position().y - before.y, 0.2f, 1e-4f);
}

TEST(flyControllerScript, TurnsWithTheMouseAndHoldsPitchAtNinety) {
    FlyWorld w;
    // Each unit of mouse movement turns the camera 15 degrees.
    w.input->injectAxis("Mouse X", 2);  // 30 degrees of yaw a frame
    w.input->injectAxis("Mouse Y", 4);  // 60 degrees of pitch a frame
    w.frame();
    EXPECT_FLOAT_EQ(w.fly->rotationX, 30);
    EXPECT_FLOAT_EQ(w.fly->rotationY, 60);
    const Vec3 forward = w.fly->transform().forward();
    // At 60 degrees of pitch the upward part is sin 60, about 0.87.
    EXPECT_GT(forward.y, 0.8f) << "positive pitch looks up";
    EXPECT_GT(forward.x, 0) << "positive yaw turns towards +x";
    // Unlimited, ten more frames would bring the pitch to 660 degrees.
    for (int i = 0; i < 10; ++i) w.frame();
    EXPECT_FLOAT_EQ(w.fly->rotationY, 90);
    // Asks for -600 degrees in one frame, so the lower limit has to hold even when the whole range
    // is jumped.
    w.input->injectAxis("Mouse Y", -40);
    w.frame();
    EXPECT_FLOAT_EQ(w.fly->rotationY, -90);
}

TEST(flyControllerScript, StaysPutWhileItsCameraIsNotTheOneShown) {
    FlyWorld w;
    w.camera->setEnabled(false);
    w.input->injectAxis("Vertical", 1);
    w.frame();
    EXPECT_EQ(w.position(), (Vec3{0, 0, 0}));
}

class ManagedCameras : public SettingsWorld {
public:
    explicit ManagedCameras(int cameraId) {
        // The cameras are created before the manager, which is given their names rather than
        // pointers to them.
        for (const char* name : {"Cam A", "Cam B", "Cam C"}) cameras.push_back(&world.createObject(name).addComponent<Camera>());
        manager = &world.createObject("Cameras").addComponent<game::CameraManager>();
        manager->camerasName = {"Cam A", "Cam B", "Cam C"};
        manager->CameraID = cameraId;
    }
    // Gives the index of the single enabled camera, -1 if none is enabled and -2 if several are,
    // so one comparison also checks that the others are off.
    int shown() const {
        int index = -1;
        for (size_t i = 0; i < cameras.size(); ++i)
            if (cameras[i]->enabled()) {
                if (index >= 0) return -2; // more than one
                index = int(i);
            }
        return index;
    }
    std::vector<Camera*> cameras;
    game::CameraManager* manager = nullptr;
};

TEST(CameraManager, ShowsOneCameraAndStepsRoundTheList) {
    ManagedCameras w(2);
    w.frame();
    EXPECT_EQ(w.shown(), 2);
    w.manager->NextCam();
    EXPECT_EQ(w.shown(), 0) << "after the last comes the first";
    EXPECT_EQ(w.manager->CameraID, 0);
    w.manager->ActivateCam(2);
    EXPECT_EQ(w.shown(), 2);
    EXPECT_EQ(w.manager->CameraID, 0) << "ActivateCam leaves the step where it was";
    // Steps from CameraID, which is still 0, and not from the camera on screen, so 1 follows
    // although 2 was showing.
    w.manager->NextCam();
    EXPECT_EQ(w.shown(), 1);
}

TEST(DragCamera, SwitchesEveryOrbitCameraAndStandsDownWithoutOne) {
    SettingsWorld w;
    auto& drag = w.world.createObject("Drag").addComponent<game::DragCamera>();
    w.frame();
    EXPECT_FALSE(drag.enabled()) << "no orbit camera in the scene";
    // Saved because canDrag is static and would otherwise carry this test's value into later ones.
    const bool before = game::CameraMove::canDrag;
    // Called directly, so it works although the component has disabled itself. Both values are
    // tried, so the result does not depend on the starting one.
    drag.EnableDrag(false);
    EXPECT_FALSE(game::CameraMove::canDrag);
    drag.EnableDrag(true);
    EXPECT_TRUE(game::CameraMove::canDrag);
    game::CameraMove::canDrag = before;
}

} // namespace

namespace {

// The play scenes' VIEW button: from the play camera to the free camera and back.
TEST(CameraManagerInScenes, TheViewButtonStepsToTheFreeCameraAndBack) {
    for (const char* scene : {"truckgame 1", "MainLevel"}) {
        SCOPED_TRACE(scene);
        SettingsWorld w;
        // Stored before the load, so the scene's components find both values when they start.
        w.world.prefs().setInt("Loaded", 3);
        w.world.prefs().setInt("Levels", 1);
        ASSERT_TRUE(w.world.loadSceneNow(scene));
        w.frame();
        w.frame();
        Camera& play = *w.world.find("Main Camera")->getComponent<Camera>();
        Camera& fly = w.component<Camera>("Fly Camera");
        EXPECT_TRUE(play.enabled());
        EXPECT_FALSE(fly.enabled());
        auto& view = w.component<Button>("Play Settings/View Canvas/View");
        // Runs the click operations without a touch, so neither the button's position nor anything
        // covering it matters here.
        invokeAll(view.onClick, "View");
        w.frame();
        EXPECT_FALSE(play.enabled());
        EXPECT_TRUE(fly.enabled());
        // The second press has to wrap round to the play camera. Both flags are checked each time,
        // since two enabled cameras would be as wrong as none.
        invokeAll(view.onClick, "View");
        w.frame();
        EXPECT_TRUE(play.enabled());
        EXPECT_FALSE(fly.enabled());
    }
}

} // namespace
