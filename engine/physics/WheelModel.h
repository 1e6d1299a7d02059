#pragma once
// Engine internal: the ray-cast wheel. Each physics step the physics world casts every wheel's
// ray, then this model turns suspension, drive, brake and tyre grip into forces on the body.
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace engine {

class Collider;
class WheelCollider;

// One wheel's ray result for this step, in world space.
struct WheelState {
    btVector3 mount{0, 0, 0};          // top of the suspension travel
    btVector3 up{0, 1, 0};             // suspension axis
    btVector3 steerForward{0, 0, 1};   // with the steer angle applied
    bool grounded = false;
    float distance = 0;                // from the mount to the ground along -up
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 1, 0};
    btRigidBody* ground = nullptr;     // the ground's body, if it has one
    bool groundMoving = false;         // whether forces on the ground should push it back
    Collider* groundCollider = nullptr;
    // Filled by the model.
    float load = 0;
    float compression = 0;
    float compressionSpeed = 0;
    float forwardSpeed = 0;
    float sideSpeed = 0;
};

struct WheelBodyParams {
    float step = 0.02f;
    float mass = 1;
    const std::vector<float>* sprung = nullptr; // mass resting on each wheel, from sprungMasses
    bool kinematic = false;
    btVector3 gravity{0, 0, 0};
};

// Suspension: spring and damper around the rest point, plus the share of the body's weight the
// wheel carries (so it rests at its target position). Tyres: drive force = motor torque / radius;
// brake and rolling resistance hold the contact still up to their limit (brake torque / radius);
// sideways grip holds it still sideways; both are solved together for all wheels of the body
// (so a body at rest stays at rest, on a slope too), each tyre within its friction ellipse
// (grip coefficient × load) so that the others take up what one cannot bear. A tyre past its
// grip slides: its wheel spins up under drive and locks under a brake stronger than the road.
class WheelModel {
public:
    void solve(btRigidBody& body, const std::vector<WheelCollider*>& wheels, std::vector<WheelState>& states,
               const WheelBodyParams& params);
    // Shares of `mass` resting on wheels mounted at `mounts` (body axes, from the centre of
    // mass): the most even split that balances about the centre of mass. Wheels in a line (or
    // fewer than three) share equally. When the wheels alone cannot balance the body (a
    // trailer's wheels all behind its centre of mass), the `supports` it hangs on (a hitch)
    // join the split and carry the rest: the wheels' shares then add up to less than `mass`.
    // The wheel's ground left the physics (disabled or destroyed): the hit reads as absent, with
    // nothing pointing at it, until the wheel's next ray.
    static void forgetGround(WheelCollider& wheel, const Collider& ground);
    static void sprungMasses(const std::vector<btVector3>& mounts, const std::vector<btVector3>& supports, float mass,
                             std::vector<float>& shares);

    // One tyre contact in the grip solve.
    struct Contact {
        btVector3 forward, side, arm, pointArm, groundVelocity;
        float massForward = 0, massSide = 0;
        float drive = 0, resist = 0, resistLimit = 0, sideways = 0;
        float maxForward = 0, maxSide = 0;
        bool saturated = false;
    };

private:
    // Kept between calls so a step allocates nothing.
    std::vector<Contact> contacts_;
};

} // namespace engine
