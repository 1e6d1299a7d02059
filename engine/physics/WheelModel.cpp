/*
 * Turns each wheel's ray result into suspension and tyre forces on the body. `solve` first
 * computes suspension loads, then predicts the body's motion after the step, and iterates over the
 * contacts for brake and sideways impulses within each tyre's grip. It then applies the forces,
 * pushes moving ground back and updates wheel spin. The slips stored on the wheel at the end of
 * one step choose its grip in the next. `sprungMasses` computes the weight shares that `solve`
 * expects in its parameters.
 */
#include "engine/physics/WheelModel.h"

#include "engine/physics/BulletConvert.h"
#include "engine/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Each pass visits the tyres in turn, and every impulse changes the motion the next tyre sees, so
// repeated passes settle them against each other.
constexpr int kGripIterations = 4;
constexpr float kRadiansToRpm = 60.0f / (2.0f * SIMD_PI);

float grip(const WheelFrictionCurve& curve, float slip) {
    float s = std::abs(slip);
    float value;
    if (s <= curve.extremumSlip) value = curve.extremumValue;
    else if (s >= curve.asymptoteSlip || curve.asymptoteSlip <= curve.extremumSlip) value = curve.asymptoteValue;
    else {
        float t = (s - curve.extremumSlip) / (curve.asymptoteSlip - curve.extremumSlip);
        value = curve.extremumValue + (curve.asymptoteValue - curve.extremumValue) * t;
    }
    return std::max(0.0f, value * curve.stiffness);
}

btVector3 groundVelocity(const WheelState& s) {
    if (!s.ground) return btVector3(0, 0, 0);
    return s.ground->getVelocityInLocalPoint(s.point - s.ground->getCenterOfMassPosition());
}

// The body's velocity as the grip solver sees it: what it will be after this step.
struct Motion {
    btVector3 v;
    btVector3 w;
    btScalar invMass;
    btMatrix3x3 invInertia;
    // Applies an impulse at `arm` from the centre of mass to the predicted velocities only; the
    // body itself is not touched.
    void push(const btVector3& impulse, const btVector3& arm) {
        v += impulse * invMass;
        w += invInertia * arm.cross(impulse);
    }
    btVector3 at(const btVector3& arm) const { return v + w.cross(arm); }
    // The impulse along `dir` at `arm` that changes the speed there by 1 m/s. Zero for a body that
    // cannot respond, which also avoids dividing by zero.
    float effectiveMass(const btVector3& dir, const btVector3& arm) const {
        btVector3 c = arm.cross(dir);
        float k = invMass + c.dot(invInertia * c);
        return k > 1e-12f ? 1.0f / k : 0.0f;
    }
};

using Contact = WheelModel::Contact;

// Integrates the wheel's turning. On the ground the speed is the rolling speed plus `excess`; in
// the air it runs freely under motor, brake and a small drag.
void updateSpin(WheelCollider& w, WheelState& s, const Contact& c, float dt, float& angularVelocity, float& excess) {
    float radius = std::max(w.radius, 0.01f);
    float inertia = std::max(0.5f * w.mass * radius * radius, 0.05f);
    if (!s.grounded) {
        // Cleared in the air, so a landing wheel starts from rolling speed.
        excess = 0;
        angularVelocity += w.motorTorque / inertia * dt;
        float slow = (std::max(w.brakeTorque, 0.0f) / inertia + 0.05f * std::abs(angularVelocity)) * dt;
        // Clamping the magnitude at zero lets the brake stop the wheel without reversing it.
        angularVelocity = std::copysign(std::max(0.0f, std::abs(angularVelocity) - slow), angularVelocity);
        return;
    }
    float rolling = s.forwardSpeed / radius;
    float applied = c.drive + c.resist; // impulse along the tyre's forward direction
    float brake = std::max(w.brakeTorque, 0.0f);
    if (c.saturated && (w.motorTorque != 0 || brake > 0)) {
        // The tyre slides: the wheel turns by the torque the road does not take, and the brake
        // slows it, down to locked but never backwards.
        excess += (w.motorTorque - applied / dt * radius) / inertia * dt;
        // The brake works on the whole spin, and `excess` is derived back from it. A wheel rolling
        // at 20 rad/s that locks ends with an excess of -20.
        float spin = rolling + excess;
        spin = std::copysign(std::max(0.0f, std::abs(spin) - brake / inertia * dt), spin);
        excess = spin - rolling;
    } else {
        // Once the tyre grips again, the leftover spin halves each step instead of vanishing at
        // once.
        excess *= 0.5f;
    }
    angularVelocity = rolling + excess;
}

// The friction ellipse: grip is shared between driving and cornering. Above 1 the tyre slides.
float ellipse(const Contact& c, float along, float sideways) {
    // With no grip available, any demand counts as far beyond the limit and no demand counts as
    // zero, so nothing divides by zero. Demands of 0.8 on both axes give about 1.13, and dividing
    // both by that puts them back on the limit.
    float ex = c.maxForward > 1e-9f ? along / c.maxForward : (along != 0 ? 1e9f : 0.0f);
    float ey = c.maxSide > 1e-9f ? sideways / c.maxSide : (sideways != 0 ? 1e9f : 0.0f);
    return std::sqrt(ex * ex + ey * ey);
}

// Whether `shares` resting at `points` hold `mass` level about the centre of mass.
bool balances(const std::vector<btVector3>& points, const std::vector<float>& shares, float mass) {
    float x = 0, z = 0, reach = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        x += shares[i] * points[i].x();
        z += shares[i] * points[i].z();
        reach = std::max(reach, std::abs(points[i].x()) + std::abs(points[i].z()));
    }
    return std::abs(x) + std::abs(z) <= 1e-4f * mass * std::max(reach, 1.0f);
}

// The most even split of `mass` over `points` (from the centre of mass) that balances about
// the centre of mass; points in a line (or fewer than three) share equally. False when no split
// with every share >= 0 balances: the shares are then only the nearest fit.
bool evenSplit(const std::vector<btVector3>& points, float mass, std::vector<float>& shares) {
    size_t n = points.size();
    float fn = static_cast<float>(n);
    shares.assign(n, mass / fn);
    if (n < 3) return balances(points, shares, mass);
    float sx = 0, sz = 0, sxx = 0, sxz = 0, szz = 0;
    for (const btVector3& m : points) {
        sx += m.x();
        sz += m.z();
        sxx += m.x() * m.x();
        sxz += m.x() * m.z();
        szz += m.z() * m.z();
    }
    btMatrix3x3 a(fn, sx, sz, sx, sxx, sxz, sz, sxz, szz);
    // Points in a line make the matrix singular, so the equal shares set above stay.
    if (std::abs(a.determinant()) < 1e-6f * std::max(1.0f, sxx * szz)) return balances(points, shares, mass);
    // Adds to the equal share a correction linear in x and z, chosen so the total stays `mass` and
    // the moments cancel. For mass 120 with two wheels at x = 1 and two at x = -2, z = ±1, the
    // shares become 40 each in front and 20 each behind.
    btVector3 lambda = a.inverse() * btVector3(0, -mass / fn * sx, -mass / fn * sz);
    float total = 0;
    bool clamped = false;
    for (size_t i = 0; i < n; ++i) {
        float share = mass / fn + lambda.x() + lambda.y() * points[i].x() + lambda.z() * points[i].z();
        clamped = clamped || share < 0;
        shares[i] = std::max(0.0f, share);
        total += shares[i];
    }
    if (total <= 0) {
        shares.assign(n, mass / fn);
        return false;
    }
    // Clamping negative shares to zero raised the sum, so scale it back to `mass`; the moments
    // then no longer cancel exactly.
    for (float& share : shares) share *= mass / total;
    return !clamped;
}

} // namespace

void WheelModel::forgetGround(WheelCollider& wheel, const Collider& ground) {
    // A wheel whose hit is on other ground keeps it.
    if (wheel.hit_.collider != &ground) return;
    wheel.hit_ = WheelHit{};
    wheel.grounded_ = false;
}

void WheelModel::sprungMasses(const std::vector<btVector3>& mounts, const std::vector<btVector3>& supports, float mass,
                              std::vector<float>& shares) {
    if (evenSplit(mounts, mass, shares) || supports.empty()) return;
    std::vector<btVector3> points = mounts;
    points.insert(points.end(), supports.begin(), supports.end());
    std::vector<float> all;
    evenSplit(points, mass, all);
    // Mounts come first in `points`, so the leading shares match the wheels by index; the
    // supports' shares are dropped.
    shares.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(mounts.size()));
}

// `wheels`, `states` and `*params.sprung` are parallel arrays, and `sprung` must be set even for a
// kinematic body. The step must be above zero, as forces are impulses divided by it.
void WheelModel::solve(btRigidBody& body, const std::vector<WheelCollider*>& wheels, std::vector<WheelState>& states,
                       const WheelBodyParams& params) {
    const float dt = params.step;
    const size_t n = wheels.size();
    const btVector3 com = body.getCenterOfMassPosition();
    const bool movable = !params.kinematic && body.getInvMass() > 0;
    const float g = params.gravity.length();
    const std::vector<float>& sprung = *params.sprung;

    // Suspension.
    for (size_t i = 0; i < n; ++i) {
        WheelCollider& w = *wheels[i];
        WheelState& s = states[i];
        s.load = 0;
        s.compression = 0;
        if (!s.grounded) continue;
        float travel = std::max(w.suspensionDistance, 0.0f);
        // Current spring length. With the default wheel and the ground 0.65 m away it is 0.15, so
        // compression is 0.15, exactly the rest point, and the spring force equals the carried
        // weight.
        float length = s.distance - w.radius;
        s.compression = std::clamp(travel - length, 0.0f, travel);
        btVector3 relative = body.getVelocityInLocalPoint(s.point - com) - groundVelocity(s);
        s.compressionSpeed = -relative.dot(s.up);
        // An immovable body still gets compression and speeds, but its load stays zero.
        if (!movable) continue;
        float rest = std::clamp(w.suspensionSpring.targetPosition, 0.0f, 1.0f) * travel;
        float spring = sprung[i] * g + w.suspensionSpring.spring * (s.compression - rest);
        // An explicit damper overshoots when stiff for its mass: keep it within one step's stop.
        float damperLimit = sprung[i] * std::abs(s.compressionSpeed) / dt;
        float damper = std::clamp(w.suspensionSpring.damper * s.compressionSpeed, -damperLimit, damperLimit);
        // The suspension only pushes; a fast rebound must not pull the body down.
        float force = std::max(0.0f, spring + damper);
        // A negative length means the travel is used up, so add the force that cancels the closing
        // speed within this step.
        if (length < 0 && s.compressionSpeed > 0) force += sprung[i] * s.compressionSpeed / dt; // bump stop
        s.load = force;
    }

    Motion motion{body.getLinearVelocity(), body.getAngularVelocity(), body.getInvMass(), body.getInvInertiaTensorWorld()};
    contacts_.assign(n, Contact{});
    std::vector<Contact>& contacts = contacts_;
    if (movable) {
        motion.v += (body.getTotalForce() * motion.invMass + params.gravity) * dt;
        motion.w += motion.invInertia * body.getTotalTorque() * dt;
        for (size_t i = 0; i < n; ++i)
            if (states[i].grounded) motion.push(states[i].up * states[i].load * dt, states[i].point - com);
    }

    // Tyre directions, drive and limits.
    for (size_t i = 0; i < n; ++i) {
        WheelCollider& w = *wheels[i];
        WheelState& s = states[i];
        Contact& c = contacts[i];
        if (!s.grounded) continue;
        btVector3 forward = s.steerForward - s.normal * s.normal.dot(s.steerForward);
        // The steering direction points straight along the normal and has no part in the ground
        // plane; use the suspension axis's direction in that plane instead.
        if (forward.length2() < 1e-8f) forward = s.normal.cross(s.steerForward.cross(s.up));
        c.forward = forward.normalized();
        c.side = s.normal.cross(c.forward).normalized();
        c.pointArm = s.point - com;
        // Suspension acts at the contact point, tyre forces at a point raised along the suspension
        // axis.
        c.arm = c.pointArm + s.up * w.forceAppPointDistance;
        c.groundVelocity = groundVelocity(s);
        btVector3 relative = body.getVelocityInLocalPoint(c.pointArm) - c.groundVelocity;
        s.forwardSpeed = relative.dot(c.forward);
        s.sideSpeed = relative.dot(c.side);
        if (!movable) continue;
        float radius = std::max(w.radius, 0.01f);
        c.massForward = motion.effectiveMass(c.forward, c.arm);
        c.massSide = motion.effectiveMass(c.side, c.arm);
        // Limits are impulses for this step. They use the previous step's slips, since this step's
        // are only known after the solve.
        c.maxForward = grip(w.forwardFriction, w.slideLong_) * s.load * dt;
        c.maxSide = grip(w.sidewaysFriction, w.slideLat_) * s.load * dt;
        c.drive = w.motorTorque / radius * dt;
        c.resistLimit = (std::max(w.brakeTorque, 0.0f) / radius + std::max(w.rollingResistance, 0.0f) * s.load) * dt;
        // Drive enters the motion once, here; the loop below only adds changes in resistance and
        // sideways grip.
        motion.push(c.forward * c.drive, c.arm);
    }

    // Brakes, rolling resistance and sideways grip try to stop each contact, within their limits
    // and within the tyre's grip, so that the other tyres take up what one cannot bear.
    if (movable)
        for (int iteration = 0; iteration < kGripIterations; ++iteration)
            for (size_t i = 0; i < n; ++i) {
                if (!states[i].grounded) continue;
                Contact& c = contacts[i];
                const btVector3& ground = c.groundVelocity;
                float vf = (motion.at(c.arm) - ground).dot(c.forward);
                // The clamp applies to the accumulated impulse, not to this pass's correction, so
                // a later pass can take back what an earlier one gave too much of.
                float resist = std::clamp(c.resist - vf * c.massForward, -c.resistLimit, c.resistLimit);
                motion.push(c.forward * (resist - c.resist), c.arm);
                c.resist = resist;
                float vs = (motion.at(c.arm) - ground).dot(c.side);
                float sideways = std::clamp(c.sideways - vs * c.massSide, -c.maxSide, c.maxSide);
                float e = ellipse(c, c.drive + resist, sideways);
                if (e > 1) {
                    sideways /= e;
                    // Drive itself stays fixed, so `resist` absorbs the cut: a drive of 10 with no
                    // resistance and e = 2 leaves 5 along the tyre and a `resist` of -5.
                    resist = (c.drive + resist) / e - c.drive;
                    motion.push(c.forward * (resist - c.resist), c.arm);
                    c.resist = resist;
                }
                motion.push(c.side * (sideways - c.sideways), c.arm);
                c.sideways = sideways;
            }

    for (size_t i = 0; i < n; ++i) {
        WheelCollider& w = *wheels[i];
        WheelState& s = states[i];
        Contact& c = contacts[i];
        if (s.grounded && movable) {
            float along = c.drive + c.resist;
            float e = ellipse(c, along, c.sideways);
            // A tyre scaled back in the loop ends at about 1, so the threshold sits just below to
            // allow for rounding.
            c.saturated = e > 0.999f;
            if (e > 1) {
                along /= e;
                c.sideways /= e;
                c.resist = along - c.drive;
            }
            btVector3 suspension = s.up * s.load;
            btVector3 tyre = (c.forward * along + c.side * c.sideways) / dt;
            body.applyForce(suspension, c.pointArm);
            body.applyForce(tyre, c.arm);
            if (s.groundMoving) {
                btVector3 groundArm = s.point - s.ground->getCenterOfMassPosition();
                s.ground->applyForce(-(suspension + tyre), groundArm);
                // Bullet does not move a sleeping body by the forces on it, so wake it.
                s.ground->activate(true);
            }
        }
        // Runs after the final scaling because it needs the impulse the road really took and the
        // `saturated` flag.
        updateSpin(w, s, c, dt, w.angularVelocity_, w.spinExcess_);
        float radius = std::max(w.radius, 0.01f);
        w.grounded_ = s.grounded;
        w.compression_ = s.compression;
        w.rpm_ = w.angularVelocity_ * kRadiansToRpm;
        w.spinDegrees_ = std::fmod(w.spinDegrees_ + btDegrees(w.angularVelocity_ * dt), 360.0f);
        if (s.grounded) {
            // The floor of 1 m/s keeps slip finite near standstill. At 5 m/s, a 0.5 m wheel
            // turning at 12 rad/s has a forward slip of (6 - 5) / 5 = 0.2.
            float rolling = std::max(std::abs(s.forwardSpeed), 1.0f);
            w.hit_.point = toVec(s.point);
            w.hit_.normal = toVec(s.normal);
            w.hit_.forwardDir = toVec(c.forward);
            w.hit_.sidewaysDir = toVec(c.side);
            w.hit_.force = s.load;
            w.hit_.forwardSlip = (w.angularVelocity_ * radius - s.forwardSpeed) / rolling;
            w.hit_.sidewaysSlip = s.sideSpeed / rolling;
            w.hit_.collider = s.groundCollider;
            w.slideLong_ = w.hit_.forwardSlip;
            w.slideLat_ = w.hit_.sidewaysSlip;
        } else {
            w.hit_ = WheelHit{};
            // Zero slip gives the tyre its peak grip when it next touches down.
            w.slideLong_ = w.slideLat_ = 0;
        }
    }
}

} // namespace engine
