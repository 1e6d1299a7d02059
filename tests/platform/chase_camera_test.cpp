#include "engine/core/World.h"
#include "platform/PlatformSetup.h"
#include "platform/car/ChaseCamera.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

float headingOf(const Vec3& direction) { return glm::degrees(std::atan2(direction.x, direction.z)); }

// A chase camera rig following a bare target object.
struct ChaseRig {
    ChaseRig() {
        platform::registerPlatformComponents(world.registry());
        chase.setTarget(&target);
    }

    World world;
    GameObject& target = world.createObject("Bus");
    GameObject& rig = world.createObject("Rig");
    GameObject& camera = *world.createObject("Main Camera", &rig);
    platform::ChaseCamera& chase = rig.addComponent<platform::ChaseCamera>();
};

// A target driving round a circle at a steady rate of turn (degrees per second, positive to the
// right); returns how far the camera's aim heading lies to the right of the target's heading.
float aimIntoTurn(float lookAheadSeconds, float turnRate) {
    ChaseRig r;
    r.chase.lookAhead = 10;
    r.chase.lookAheadSeconds = lookAheadSeconds;
    float heading = 0;
    Vec3 at{0, 0, 0};
    for (int frame = 0; frame < 240; ++frame) {
        heading += turnRate / 60;
        at += Vec3(std::sin(glm::radians(heading)), 0, std::cos(glm::radians(heading))) * (12.0f / 60);
        r.target.transform().setPosition(at);
        r.target.transform().setEulerAngles({0, heading, 0});
        r.world.runFrames(1);
    }
    float off = headingOf(r.camera.transform().forward()) - heading;
    return std::remainder(off, 360.0f);
}

TEST(ChaseCameraLookAhead, AimsIntoTheBendTheWayTheVehicleTurnsAndStraightOnAStraight) {
    for (float turn : {-30.0f, 30.0f}) {
        SCOPED_TRACE(turn);
        const float plain = aimIntoTurn(0, turn);
        const float ahead = aimIntoTurn(0.5f, turn);
        // Turning right the aim moves right of the plain follow view, turning left it moves left.
        EXPECT_GT((ahead - plain) * turn, 5 * std::abs(turn) / 30) << plain << " " << ahead;
    }
    EXPECT_NEAR(aimIntoTurn(0.5f, 0), aimIntoTurn(0, 0), 0.5f) << "no turn, no swing";
}

TEST(ChaseCamera, EndsUpBehindAndAboveItsTargetAfterItMoves) {
    ChaseRig r;
    r.world.runFrames(5);

    r.target.transform().setPosition({60, 3, -40});
    r.target.transform().setEulerAngles({0, 120, 0});
    r.world.runFrames(60); // one second: still on its way
    const Vec3 behind = r.target.transform().position() - r.target.transform().forward() * r.chase.distance + Vec3(0, r.chase.height, 0);
    EXPECT_GT(glm::length(r.camera.transform().position() - behind), 1.0f) << "it glides rather than jumps";
    r.world.runFrames(300);
    EXPECT_LT(glm::length(r.camera.transform().position() - behind), 0.3f);
    const Vec3 toTarget = glm::normalize(r.target.transform().position() + Vec3(0, r.chase.lookHeight, 0) - r.camera.transform().position());
    EXPECT_GT(glm::dot(r.camera.transform().forward(), toTarget), 0.999f) << "and looks at it";
}

} // namespace
