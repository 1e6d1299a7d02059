#include "engine/core/World.h"
#include "platform/PlatformSetup.h"
#include "platform/car/ChaseCamera.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

float headingOf(const Vec3& direction) { return glm::degrees(std::atan2(direction.x, direction.z)); }

// A target driving round a circle at a steady rate of turn (degrees per second, positive to the
// right); returns how far the camera's aim heading lies to the right of the target's heading.
float aimIntoTurn(float lookAheadSeconds, float turnRate) {
    World world;
    platform::registerPlatformComponents(world.registry());
    GameObject& target = world.createObject("Bus");
    GameObject& rig = world.createObject("Rig");
    GameObject& camera = *world.createObject("Main Camera", &rig);
    auto& chase = rig.addComponent<platform::ChaseCamera>();
    chase.setTarget(&target);
    chase.lookAhead = 10;
    chase.lookAheadSeconds = lookAheadSeconds;
    float heading = 0;
    Vec3 at{0, 0, 0};
    for (int frame = 0; frame < 240; ++frame) {
        heading += turnRate / 60;
        at += Vec3(std::sin(glm::radians(heading)), 0, std::cos(glm::radians(heading))) * (12.0f / 60);
        target.transform().setPosition(at);
        target.transform().setEulerAngles({0, heading, 0});
        world.runFrames(1);
    }
    float off = headingOf(camera.transform().forward()) - heading;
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

} // namespace
