// The route play scene's camera button and the pose of each view, per bus, measured against the
// bus's real drawn size.
#include "app/Game.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Bounds.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "platform/car/ChaseCamera.h"
#include "support/GameWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace engine;
using platform::ChaseView;

namespace {

// The bus's renderers' boxes, in the bus's own axes.
Bounds drawnSize(GameObject& bus) {
    std::vector<Renderer*> renderers;
    bus.getComponentsInChildren(renderers);
    // Starts inverted so that the first corner sets both ends. It stays inverted if no renderer
    // has bounds.
    Bounds local{Vec3(1e9f), Vec3(-1e9f)};
    for (Renderer* renderer : renderers) {
        Bounds box;
        if (!renderer->worldBounds(box)) continue;
        // Each box is aligned to the world, not to the bus. All eight corners are converted
        // because, on a turned bus, the two extreme corners alone would miss part of the box.
        for (float x : {box.min.x, box.max.x})
            for (float y : {box.min.y, box.max.y})
                for (float z : {box.min.z, box.max.z}) local.encapsulate(bus.transform().inverseTransformPoint({x, y, z}));
    }
    return local;
}

// Whether the segment from a to b passes through the box (slab test).
bool crosses(const Bounds& box, Vec3 a, Vec3 b) {
    // The part of the segment inside every slab so far, as fractions from a (0) to b (1). With z
    // going from -10 to 10 and a box from -2 to 2, the z slab gives 0.4 to 0.6.
    float enter = 0, leave = 1;
    for (int axis = 0; axis < 3; ++axis) {
        const float d = b[axis] - a[axis];
        // The segment runs parallel to this slab, so dividing by d would be meaningless. It is
        // either within the slab for its whole length or misses the box.
        if (std::abs(d) < 1e-6f) {
            if (a[axis] < box.min[axis] || a[axis] > box.max[axis]) return false;
            continue;
        }
        float t0 = (box.min[axis] - a[axis]) / d, t1 = (box.max[axis] - a[axis]) / d;
        // A segment running towards lower values meets the far face first. With y going from 4 to
        // 0 and a box from 0 to 3, t0 is 1 and t1 is 0.25 until they are swapped.
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        // Equal values pass, so merely touching the box counts as crossing it.
        if (enter > leave) return false;
    }
    return true;
}

// Expressed relative to the bus, so checks do not depend on where the route places it or which way
// it faces.
struct ViewPose {
    Vec3 eye;     // in the bus's axes
    Vec3 looking; // the camera's forward, in the bus's axes
};

class RouteCamera {
public:
    explicit RouteCamera(int truck) {
        world_ = testsupport::routeGameWorld(truck, 1);
        reload();
    }
    // Loading replaces the scene's objects, so both pointers are looked up again. The world itself
    // is kept, and its preferences with it, which is how a stored view reaches the next load.
    void reload() {
        EXPECT_TRUE(world_->loadSceneNow("truckgame 1"));
        world_->runFrames(2);
        bus_ = world_->findWithTag("bus");
        chase_ = world_->find("ChaseCamera")->getComponent<platform::ChaseCamera>();
    }
    PreferenceStore& prefs() { return world_->prefs(); }
    GameObject& bus() { return *bus_; }
    platform::ChaseCamera& chase() { return *chase_; }
    std::string label() { return world_->find("Camera Views/Views Canvas/View/Label")->getComponent<Text>()->text; }

    void pressViewButton() {
        GameObject* button = world_->find("Camera Views/Views Canvas/View");
        // Reads the button's present screen position, so the touch follows the layout rather than
        // a fixed point.
        const Vec2 at = world_->system<UiSystem>()->screenCenter(*button);
        world_->system<Input>()->injectTouch(1, TouchPhase::Began, at);
        world_->runFrames(1);
        world_->system<Input>()->injectTouch(1, TouchPhase::Ended, at);
        world_->runFrames(2);
    }
    // The pose once the rig has settled behind the standing bus.
    ViewPose settled() {
        // Called after setView, so that what is measured is the new view's resting place and not a
        // point on the way from the previous one.
        chase_->snap();
        world_->runFrames(5);
        const Transform& cam = world_->find("ChaseCamera/Main Camera")->transform();
        return {bus_->transform().inverseTransformPoint(cam.position()), bus_->transform().inverseTransformDirection(cam.forward())};
    }

private:
    // Owns everything the two pointers below refer to.
    std::unique_ptr<World> world_;
    GameObject* bus_ = nullptr;
    platform::ChaseCamera* chase_ = nullptr;
};

TEST(RouteCameraViews, TheButtonCyclesChaseHighAndCockpitAndNamesEach) {
    RouteCamera scene(1);
    EXPECT_EQ(scene.chase().view(), ChaseView::Chase);
    const std::pair<ChaseView, const char*> steps[] = {
        {ChaseView::HighChase, "HIGH"}, {ChaseView::Cockpit, "CAB"}, {ChaseView::Chase, "CHASE"}};
    for (const auto& [view, name] : steps) {
        scene.pressViewButton();
        EXPECT_EQ(scene.chase().view(), view);
        EXPECT_EQ(scene.label(), name);
    }
}

TEST(RouteCameraViews, TheChosenViewIsKeptForTheNextLevelAndABadStoredOneIsIgnored) {
    RouteCamera scene(2);
    // Two presses go from Chase through HighChase to Cockpit, a view that differs from the
    // starting one, so finding it after the reload proves it was stored.
    scene.pressViewButton();
    scene.pressViewButton();
    scene.reload();
    EXPECT_EQ(scene.chase().view(), ChaseView::Cockpit);
    EXPECT_EQ(scene.label(), "CAB");
    // There are three views, so -1 and 3 lie just outside a range counted from zero and 99 far
    // outside. Each must fall back to Chase.
    for (int bad : {-1, 3, 99}) {
        scene.prefs().setInt("CameraView", bad);
        scene.reload();
        EXPECT_EQ(scene.chase().view(), ChaseView::Chase) << bad;
    }
}

TEST(RouteCameraViews, EachViewSitsWhereItShouldForEveryBusAndTheRoadAheadShows) {
    // Filled with one pair per bus and compared after the loop, since the last check is between
    // buses.
    std::vector<std::pair<float, float>> lengthAndDistance;
    for (int truck = 1; truck <= 3; ++truck) {
        SCOPED_TRACE(truck);
        RouteCamera scene(truck);
        const Bounds size = drawnSize(scene.bus());
        const float front = size.max.z, top = size.max.y;
        // Road points straight ahead, in the bus's axes (the road is at the wheels' feet).
        auto roadAhead = [&](float metresPastFront) { return Vec3(0, size.min.y, front + metresPastFront); };

        scene.chase().setView(ChaseView::Chase);
        const ViewPose chase = scene.settled();
        EXPECT_LT(chase.eye.z, size.min.z - 2) << "behind the bus";
        EXPECT_GT(chase.eye.y, top + 1) << "above its roof and load";
        EXPECT_GT(chase.looking.z, 0.9f) << "facing the way it faces";
        // Tests the straight line from the eye to the road 35 m past the front bumper; if it met
        // the bus's box, the bus would hide that point.
        EXPECT_FALSE(crosses(size, chase.eye, roadAhead(35))) << "the road ahead shows over it";
        // The bus faces +z, so the negated eye position is the distance behind its origin.
        lengthAndDistance.emplace_back(size.max.z - size.min.z, -chase.eye.z);

        scene.chase().setView(ChaseView::HighChase);
        const ViewPose high = scene.settled();
        EXPECT_GT(high.eye.y, chase.eye.y + 3);
        EXPECT_LT(high.eye.z, size.min.z) << "still behind";
        // The same sight line with a point only 20 m ahead, which the higher eye must see over the
        // roof.
        EXPECT_FALSE(crosses(size, high.eye, roadAhead(20))) << "and sees the road closer in";

        scene.chase().setView(ChaseView::Cockpit);
        const ViewPose cab = scene.settled();
        // The eye has to be inside the box on all three axes.
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GT(cab.eye[axis], size.min[axis]) << axis;
            EXPECT_LT(cab.eye[axis], size.max[axis]) << axis;
        }
        EXPECT_GT(cab.eye.z, front - 2) << "at the front, where the driver sits";
        // The forward vector's z is the cosine of its angle to the bus's heading: 0.98 allows
        // about 11 degrees, against about 26 for the 0.9 used in the chase view.
        EXPECT_GT(cab.looking.z, 0.98f);
    }
    // A longer bus is followed from further back.
    std::sort(lengthAndDistance.begin(), lengthAndDistance.end());
    // Sorted by length, so neighbours are compared. Buses within 0.5 m of each other are skipped:
    // of lengths 10, 10.3 and 12, only the last pair is checked.
    for (size_t i = 1; i < lengthAndDistance.size(); ++i)
        if (lengthAndDistance[i].first > lengthAndDistance[i - 1].first + 0.5f)
            EXPECT_GT(lengthAndDistance[i].second, lengthAndDistance[i - 1].second);
}

} // namespace
