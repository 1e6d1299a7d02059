#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class ParticleSystem;
class Rigidbody;
class WheelCollider;
}

namespace platform {

// Chassis helpers shared by the bus and both trucks.

// Puts a visible wheel where its collider's wheel is: position after suspension, rotation with
// steer and spin.
void placeWheelMesh(const engine::WheelCollider& wheel, engine::GameObject& mesh);
// The same for lists matched by index. Every collider needs its mesh: a list of meshes shorter
// than the colliders, or an unset entry, is a scene error (thrown as a missing reference).
void placeWheelMeshes(const std::vector<engine::Ref<engine::WheelCollider>>& wheels,
                      const std::vector<engine::Ref<engine::GameObject>>& meshes);

// Steering lock that narrows in a straight line from `lockAtRest` (speed fraction 0) to
// `lockAtTop` (fraction 1); the fraction is not clamped here.
float linearSteerLimit(float lockAtRest, float lockAtTop, float speedFraction);
// Steering lock that shrinks with the inverse of the speed: `lock` up to `fullLockSpeed`
// (wider beyond it, so no limit at a standstill), half of it at twice that speed.
float inverseSteerLimit(float lock, float speed, float fullLockSpeed);
// `angle` kept within ±limit.
float limitSteer(float angle, float limit);

// An anti-roll bar across one axle: the more compressed side is pushed back up and the other
// pulled down by `stiffness` N per metre of compression difference.
void applyAntiRoll(engine::Rigidbody& body, const engine::WheelCollider* left, const engine::WheelCollider* right,
                   float stiffness, const engine::Vec3& up);

// Exhaust smoke while pulling below `smokeSpeedLimit`, road dust at and above it. Each emitter is
// switched only when its state has to change.
void switchExhaust(engine::ParticleSystem& smoke, engine::ParticleSystem& dust, float speed, float smokeSpeedLimit,
                   float throttle);

} // namespace platform
