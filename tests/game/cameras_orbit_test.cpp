/*
 * Drives CameraMove with injected touches and axes and checks the yaw x, the pitch y, the distance
 * and the resulting camera pose. Input for a frame is injected first and then world.frame applies
 * it, so each test follows the order settle, inject, step, check. Two static switches decide what
 * input may do: CameraMove::canDrag separates the orbit view from the chase view, and
 * dragable::racevar marks race mode. The set-up that picks a target runs over several frames and
 * overwrites the yaw, so angles are set only after it. The last test lets dragable's operations
 * set both switches.
 */
#include "engine/EngineSetup.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSetup.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/cameras/CameraMove.h"
#include "game/cameras/dragable.h"
#include "game/GameSetup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using game::CameraMove;
using game::dragable;

namespace {

// Seconds per frame; the bus is taken 0.2 s into the set-up, which is four of these.
constexpr float kFrame = 0.05f;

// An orbit camera on its own object with a camera component, and a truck tagged "Player". The
// two switches are shared by every instance, so each rig starts them from a known state.
class OrbitRig {
public:
    OrbitRig() {
        // Statics outlive the world, so a value left by an earlier test would otherwise reach this
        // one.
        CameraMove::canDrag = false;
        dragable::racevar = false;
        game::registerGameComponents(world.registry());
        // Must come before the lookup below, which finds the Input system installed here.
        installInput(world, EngineConfig{});
        input = world.system<Input>();
        player = &world.createObject("Truck");
        player->tag = "Player";
        player->transform().setPosition({4, 1, -2});
        cameraObject = &world.createObject("Camera-4-Orbit");
        cameraObject->addComponent<Camera>();
        rig = &cameraObject->addComponent<CameraMove>();
    }

    // Runs the set-up (start, then the target one frame later) and puts the camera at known angles.
    void settle(float x, float y, float distance = 1.0f) {
        world.frame(kFrame);
        world.frame(kFrame);
        // Set after the two frames because taking the player turns the yaw to -15. The camera
        // itself moves to these values only on the next frame.
        rig->x = x;
        rig->y = y;
        rig->distance = distance;
    }
    void fingersDown(int count) {
        for (int i = 0; i < count; ++i) input->injectTouch(i, TouchPhase::Began, fingerStart(i));
    }
    void fingersMove(int count, Vec2 by) {
        // Positions are measured from where each finger began, not from its last place, so
        // repeated calls do not add up.
        for (int i = 0; i < count; ++i) input->injectTouch(i, TouchPhase::Moved, fingerStart(i) + by);
    }
    // The camera circles a point yOffset above the target's origin, so radius checks must measure
    // from here.
    Vec3 orbitCentre() const { return player->transform().position() + Vec3(0, rig->yOffset, 0); }

    World world;
    Input* input = nullptr;
    GameObject* player = nullptr;
    GameObject* cameraObject = nullptr;
    CameraMove* rig = nullptr;

private:
    // Fingers start 50 pixels apart, so no two touches share a position.
    static Vec2 fingerStart(int i) { return {100.0f + 50.0f * static_cast<float>(i), 100}; }
};

// The full turn is added or taken off before the limits apply, and the limits then act on the
// wrapped value.
TEST(CameraMoveClampAngle, WrapsOnceThenLimits) {
    struct Case {
        float angle, min, max, expected;
    };
    const Case cases[] = {
        {-400, 10, 80, 10},  // -400 becomes -40, then limited
        {370, 10, 80, 10},   // 370 becomes 10
        {45, 10, 80, 45},
        {-400, -90, 90, -40},
        {400, -90, 90, 40},
        {730, 0, 720, 370},  // one wrap only
        {-360, -400, 0, -360}, // exactly -360 is not wrapped
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CameraMove::ClampAngle(c.angle, c.min, c.max), c.expected) << c.angle << " in " << c.min << ".." << c.max;
}

TEST(CameraMove, ScrollZoomsInProportionToTheRadiusWithinItsLimits) {
    struct Case {
        float distance, scroll, expected;
    };
    // The scroll changes the distance by its own share and the result is held to 0.5..1.5. From
    // 0.6 a scroll of 0.5 adds 0.3 and gives 0.9; from 0.8 a scroll of -0.5 would give 0.4 and
    // stops at 0.5.
    const Case cases[] = {{1.0f, 1, 1.5f}, {1.0f, -1, 0.5f}, {1.0f, 0.2f, 1.2f}, {0.8f, -0.5f, 0.5f}, {0.6f, 0.5f, 0.9f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " scrolled by " << c.scroll);
        OrbitRig rig;
        rig.settle(0, 45, c.distance);
        rig.input->injectAxis("Mouse ScrollWheel", c.scroll);
        rig.world.frame(kFrame);
        EXPECT_NEAR(rig.rig->distance, c.expected, 1e-5f);
        // The camera stands at the new radius in the same frame as the scroll.
        EXPECT_NEAR(glm::length(rig.cameraObject->transform().position() - rig.orbitCentre()), c.expected, 1e-4f);
    }
}

TEST(CameraMove, OneFingerOrMouseAxesDragTheOrbit) {
    struct Case {
        const char* name;
        int fingers;
        bool racing;
        Vec2 fingerMove; // pixels
        Vec2 mouseAxes;  // "Mouse X", "Mouse Y"
        float x, y;
    };
    // One unit of finger or mouse travel turns the yaw by 3.5 and lowers the pitch by 1.5. A
    // finger move of (10, 4) gives 35 and 45 - 6 = 39; mouse axes of (0.5, 1) add 1.75 and take
    // off another 1.5.
    const Case cases[] = {
        {"a finger turns yaw and pitch", 1, false, {10, 4}, {0, 0}, 35, 39},
        {"finger and mouse axes add up", 1, false, {10, 4}, {0.5f, 1}, 36.75f, 37.5f},
        {"race mode ignores the finger", 1, true, {10, 4}, {0, 0}, 0, 45},
        {"race mode still takes the mouse axes", 1, true, {0, 0}, {0.5f, 1}, 1.75f, 43.5f},
        {"two fingers drag nothing", 2, false, {10, 4}, {0.5f, 1}, 0, 45},
        {"without a finger the axes do nothing", 0, false, {0, 0}, {0.5f, 1}, 0, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrbitRig rig;
        rig.settle(0, 45);
        rig.fingersDown(c.fingers);
        // The touch has to begin in a frame of its own, so that the next one sees it as a move.
        rig.world.frame(kFrame);
        // Angles are set again so that only the frame with the move counts towards the result.
        rig.rig->x = 0;
        rig.rig->y = 45;
        dragable::racevar = c.racing;
        rig.fingersMove(c.fingers, c.fingerMove);
        rig.input->injectAxis("Mouse X", c.mouseAxes.x);
        rig.input->injectAxis("Mouse Y", c.mouseAxes.y);
        rig.world.frame(kFrame);
        EXPECT_NEAR(rig.rig->x, c.x, 1e-4f);
        EXPECT_NEAR(rig.rig->y, c.y, 1e-4f);
    }
}

TEST(CameraMove, PitchIsLimitedOnlyInTheOrbitViewOutsideRaceMode) {
    struct Case {
        const char* name;
        bool canDrag, racing;
        float y;
        float mouseY; // with one finger down
        float expected;
    };
    // The band is 10..80. A mouse value of -30 raises the pitch by 45, so 45 becomes 90: the orbit
    // view stops it at 80 and race mode leaves it at 90.
    const Case cases[] = {
        {"above the limit", true, false, 85, 0, 80},
        {"below the limit", true, false, 5, 0, 10},
        {"a drag past the top stops there", true, false, 45, -30, 80},
        {"race mode: the pitch may leave the band", true, true, 45, -30, 90},
        {"race mode keeps a pitch outside the band", true, true, 85, 0, 85},
        {"chase view keeps whatever pitch it had", false, false, 85, 0, 85},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrbitRig rig;
        // A yaw of more than a full turn, to show that it is neither limited nor wrapped.
        rig.settle(400, c.y);
        rig.fingersDown(1);
        // Set after settle, because the set-up switches canDrag on and would undo a false given
        // earlier.
        CameraMove::canDrag = c.canDrag;
        dragable::racevar = c.racing;
        rig.input->injectAxis("Mouse Y", c.mouseY);
        rig.world.frame(kFrame);
        EXPECT_NEAR(rig.rig->y, c.expected, 1e-4f);
        EXPECT_FLOAT_EQ(rig.rig->x, 400); // the yaw is never limited
    }
}

TEST(CameraMove, PoseLooksAtTheCentreFromDistanceBehindIt) {
    struct Case {
        int cameraSpeed;
        bool lands;
    };
    // Speeds 5 and 1 both reach the pose within a single frame. Speed 0 holds the position while
    // the rotation is still applied.
    for (const Case& c : {Case{5, true}, Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.cameraSpeed);
        OrbitRig rig;
        rig.settle(30, 20, 1.2f);
        // Raises the centre to (4, 1.5, -2), so a camera aimed at the target's origin would fail
        // the checks below.
        rig.rig->yOffset = 0.5f;
        rig.rig->cameraSpeed = c.cameraSpeed;
        const Vec3 before = rig.cameraObject->transform().position();
        rig.world.frame(kFrame);
        const Transform& camera = rig.cameraObject->transform();
        const Vec3 angles = camera.eulerAngles();
        // Pitch is the turn about x and comes from the rig's y; yaw is the turn about y and comes
        // from the rig's x.
        EXPECT_NEAR(angles.x, 20, 1e-3f);
        EXPECT_NEAR(angles.y, 30, 1e-3f);
        EXPECT_NEAR(angles.z, 0, 1e-3f);
        if (c.lands) {
            const Vec3 toCentre = rig.orbitCentre() - camera.position();
            EXPECT_NEAR(glm::length(toCentre), 1.2f, 1e-4f);
            EXPECT_NEAR(glm::dot(glm::normalize(toCentre), camera.forward()), 1, 1e-5f);
        } else {
            EXPECT_NEAR(glm::length(camera.position() - before), 0, 1e-6f);
        }
    }
}

TEST(CameraMove, ChaseViewFollowsTheTargetAtItsLastAngles) {
    OrbitRig rig;
    rig.settle(30, 20, 1.2f);
    // The angles from settle reach the camera only in this frame, so the offset can be measured
    // only after it.
    rig.world.frame(kFrame);
    const Vec3 offset = rig.cameraObject->transform().position() - rig.player->transform().position();
    CameraMove::canDrag = false;
    rig.player->transform().setPosition({9, 1, 3});
    rig.fingersDown(1);
    rig.world.frame(kFrame);
    // In the orbit view this drag would turn the yaw by 70 and lower the pitch by 30; here both
    // must stay.
    rig.fingersMove(1, {20, 20});
    rig.world.frame(kFrame);
    EXPECT_FLOAT_EQ(rig.rig->x, 30);
    EXPECT_FLOAT_EQ(rig.rig->y, 20);
    const Vec3 now = rig.cameraObject->transform().position() - rig.player->transform().position();
    // The target moved by (5, 0, 5), and an equal offset means the camera moved by exactly as
    // much.
    EXPECT_NEAR(glm::length(now - offset), 0, 1e-4f);
}

TEST(CameraMove, SetUpTakesThePlayerAndLaterTheBus) {
    struct Case {
        const char* name;
        bool isGarage, player, bus;
        const char* targetAfterSetUp;
        float xAfterSetUp;
        const char* targetLater;
    };
    const Case cases[] = {
        {"the player, turned to the new yaw", false, true, false, "Truck", -15, "Truck"},
        {"the garage keeps its own target", true, true, false, "Stand", 7, "Stand"},
        {"no player: the scene's target stays", false, false, false, "Stand", 7, "Stand"},
        {"a bus takes over after 0.2 s", false, true, true, "Truck", -15, "Coach"},
        {"in the garage too", true, false, true, "Stand", 7, "Coach"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrbitRig rig;
        if (!c.player) rig.player->tag = "Untagged";
        GameObject& stand = rig.world.createObject("Stand");
        // Given before the first frame, as a scene would store it, so the set-up can be seen to
        // keep or replace it.
        rig.rig->target = &stand;
        rig.rig->isGarage = c.isGarage;
        rig.rig->x = 7;
        if (c.bus) {
            GameObject& coach = rig.world.createObject("Coach");
            coach.tag = "bus";
            coach.transform().setPosition({-3, 0, 8});
        }
        // Has to be there before start runs, since that is when its rotation is frozen.
        auto& body = rig.cameraObject->addComponent<Rigidbody>();

        rig.world.frame(kFrame); // start: the set-up begins
        EXPECT_TRUE(CameraMove::canDrag);
        EXPECT_TRUE(body.freezeRotation);
        rig.world.frame(kFrame); // the next frame: the player
        EXPECT_EQ(rig.rig->target->name, c.targetAfterSetUp);
        EXPECT_FLOAT_EQ(rig.rig->x, c.xAfterSetUp);

        // Taken while the first target is still held, to compare with the pose after the bus takes
        // over.
        const Quat before = rig.cameraObject->transform().rotation();
        const Vec3 angles = rig.cameraObject->transform().eulerAngles();
        for (int i = 0; i < 4; ++i) rig.world.frame(kFrame); // past 0.2 s
        EXPECT_EQ(rig.rig->target->name, c.targetLater);
        if (c.bus) {
            // The orbit goes on from where the camera stood.
            EXPECT_EQ(rig.rig->targetob->name, "Coach");
            // The angles are read back from the camera, replacing the -15 or 7 set before, so the
            // view does not jump when the target changes.
            EXPECT_NEAR(rig.rig->x, angles.y, 1e-3f);
            EXPECT_NEAR(rig.rig->y, angles.x, 1e-3f);
            // The absolute value is needed because a quaternion and its negative are the same
            // rotation.
            EXPECT_NEAR(std::abs(glm::dot(rig.cameraObject->transform().rotation(), before)), 1, 1e-5f);
        } else {
            // Stays unset when there is no bus, even if the player was taken as the target.
            EXPECT_FALSE(rig.rig->targetob);
        }
    }
}

TEST(Dragable, RaceHandsTheCameraToTheChaseViewAndBrakeGivesItBack) {
    OrbitRig rig;
    auto& buttons = rig.world.createObject("Drive buttons").addComponent<dragable>();
    // Set to true before the component's first frame, so that the clearing by its start can be
    // seen.
    dragable::racevar = true;
    rig.settle(0, 45);
    EXPECT_FALSE(dragable::racevar); // start clears it

    struct Step {
        const char* operation;
        bool racing, canDrag, dragMoves;
    };
    for (const Step& s : {Step{"race", true, false, false}, Step{"brake", false, true, true}}) {
        SCOPED_TRACE(s.operation);
        // Called by name, and an unknown name must stop the test because the checks after it would
        // mean nothing.
        ASSERT_TRUE(invokeOperation(buttons, s.operation, {}, "test"));
        EXPECT_EQ(dragable::racevar, s.racing);
        EXPECT_EQ(CameraMove::canDrag, s.canDrag);
        // Zeroed so that any yaw left after the drag comes from this step alone. After "brake" the
        // 10 pixels give 35; after "race" it stays 0.
        rig.rig->x = 0;
        rig.fingersDown(1);
        rig.world.frame(kFrame);
        rig.fingersMove(1, {10, 0});
        rig.world.frame(kFrame);
        EXPECT_EQ(rig.rig->x != 0, s.dragMoves);
        // Lifts the finger where the move left it, 10 pixels from its start at (100, 100), and the
        // frame after it lets the next step begin with a fresh touch.
        rig.input->injectTouch(0, TouchPhase::Ended, {110, 100});
        rig.world.frame(kFrame);
    }
}

} // namespace
