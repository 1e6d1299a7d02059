/*
 * Simulates particles on the CPU and answers how each one looks at its age. A step first ages,
 * removes and moves the living particles, then turns elapsed time into births through a fractional
 * debt, so newborns are placed by spawnOne() and not moved twice. Once per system, a prewarm runs
 * the same step over a lifetime before the first real one. Drawing gets a pointer to the system,
 * with colour and size worked out on demand.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace engine {

namespace {

constexpr float standardGravity = 9.81f;

float uniform01(std::minstd_rand& random) { return std::uniform_real_distribution<float>(0.0f, 1.0f)(random); }

Color mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

} // namespace

void ParticleSystem::awake() {
    // Each emitter draws from its own sequence, so particles never shift the game's random draws.
    random_.seed(static_cast<uint32_t>(std::hash<std::string>{}(gameObject().path())) | 1u);
}

void ParticleSystem::update() { simulate(world().time().deltaTime()); }

void ParticleSystem::simulate(float seconds) {
    if (!(seconds > 0)) return;
    if (prewarm && !prewarmed_) {
        prewarmed_ = true;
        runPrewarm();
    }
    advance(seconds);
}

void ParticleSystem::runPrewarm() {
    // A lifetime in steps of a tenth of a second at most, and no more than a few hundred steps
    // however long particles live.
    constexpr float kMaxSteps = 200;
    const float span = std::isfinite(lifetime) ? std::max(lifetime, 0.0f) : 0.0f;
    // A lifetime of 1 s gives 10 steps of 0.1 s; 60 s is capped at 200 steps of 0.3 s. A zero or
    // infinite lifetime gives no steps, so the division below never runs with zero.
    const int steps = int(std::min(std::ceil(span / 0.1f), kMaxSteps));
    for (int i = 0; i < steps; ++i) advance(span / float(steps));
}

void ParticleSystem::advance(float seconds) {
    const Vec3 fall(0, -standardGravity * gravity, 0);
    // At drag 0.5 a 0.1 s step keeps 0.95 of the velocity; the floor at 0 stops strong drag from
    // reversing it.
    const float keep = std::max(0.0f, 1.0f - drag * seconds);
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += seconds;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap and i stays put so that it gets its own turn; the
            // list's order is not kept.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity = (p.velocity + fall * seconds) * keep;
        p.position += p.velocity * seconds;
        ++i;
    }
    if (!emitting) {
        emitDebt_ = 0;
        return;
    }
    const float emitRate = rate > 0 ? std::min(rate, kRateLimit) : 0.0f; // NaN emits nothing
    const int capacity = capacityLimit();
    emitDebt_ += emitRate * seconds;
    // A hair under one, so steady rates do not lose a particle to rounding.
    while (emitDebt_ >= 1 - 1e-4f) {
        // Taken off first, so what is left, divided by the rate, is the time since this birth. At
        // rate 10 a 0.25 s step brings 2.5: two particles start 0.15 s and 0.05 s old, and 0.5
        // carries over.
        emitDebt_ -= 1;
        if (int(particles_.size()) >= capacity) {
            // A full system drops its backlog, or freed places would be filled in a burst later.
            emitDebt_ = 0;
            break;
        }
        // Born part way through the step: start it as far along as it would be by now, so a
        // moving stream comes out even rather than in clumps.
        spawnOne(std::clamp(emitDebt_ / std::max(emitRate, 1e-6f), 0.0f, seconds));
    }
}

int ParticleSystem::capacityLimit() const { return std::clamp(maxParticles, 0, kParticleLimit); }

// Works whether or not the system is emitting and leaves the debt alone; births past the capacity
// are dropped.
void ParticleSystem::Emit(int count) {
    const int capacity = capacityLimit();
    for (int i = 0; i < count && int(particles_.size()) < capacity; ++i) spawnOne(0);
}

void ParticleSystem::spawnOne(float age) {
    const Quat rotation = transform().rotation();
    Particle p;
    p.position = transform().position();
    Vec3 direction(0, 0, 1);
    if (shape == EmitterShape::Box) {
        Vec3 offset((uniform01(random_) - 0.5f) * boxSize.x, (uniform01(random_) - 0.5f) * boxSize.y,
                    (uniform01(random_) - 0.5f) * boxSize.z);
        p.position += rotation * offset;
    } else {
        // Uniform over the spherical cap of the cone.
        float cosHalf = std::cos(glm::radians(std::clamp(coneAngle, 0.0f, 180.0f)));
        // Drawing the cosine evenly gives equal areas equal chances: at 60 degrees cosHalf is 0.5,
        // and a draw of 0.5 gives 0.75. Drawing the angle itself would crowd the axis.
        float cosTheta = 1 - uniform01(random_) * (1 - cosHalf);
        float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
        float around = uniform01(random_) * 6.2831853f;
        direction = {sinTheta * std::cos(around), sinTheta * std::sin(around), cosTheta};
    }
    p.velocity = rotation * direction * speed;
    // A lifetime of 2 s varies from 1.6 to 2 s; the floor keeps the divisions by p.lifetime away
    // from zero.
    p.lifetime = std::max(0.01f, lifetime * (0.8f + 0.2f * uniform01(random_)));
    p.age = age;
    p.position += p.velocity * age;
    particles_.push_back(p);
}

Color ParticleSystem::colorAt(const Particle& p) const { return mix(color, endColor, std::clamp(p.age / p.lifetime, 0.0f, 1.0f)); }

float ParticleSystem::sizeAt(const Particle& p) const {
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return size + (endSize - size) * t;
}

float ParticleSystem::cameraFade(float depth) const {
    if (!(cameraFadeFar > 0)) return 1;
    if (!(depth > cameraFadeNear)) return 0;
    // With no room for a ramp it is a hard step at the near distance. Otherwise near 1 and far 3
    // give 0.5 at depth 2.
    if (cameraFadeFar <= cameraFadeNear) return 1;
    return std::min(1.0f, (depth - cameraFadeNear) / (cameraFadeFar - cameraFadeNear));
}

bool ParticleSystem::worldBounds(Bounds& out) const {
    float reach = std::max(size, endSize) * 0.5f;
    if (particles_.empty()) {
        // An emitting system without particles still reports a box at its emitter, so it can count
        // as visible before the first birth.
        if (!emitting) return false;
        out = Bounds::around(transform().position(), Vec3(reach));
        return true;
    }
    out = Bounds::around(particles_.front().position, Vec3(0));
    for (const Particle& p : particles_) out.encapsulate(p.position);
    out = {out.min - Vec3(reach), out.max + Vec3(reach)};
    return true;
}

void ParticleSystem::collectDraws(DrawList& list, const Frustum&) const {
    if (!particles_.empty()) list.particles.push_back(this);
}

void ParticleSystem::describe(Registry& registry) {
    registry.add<ParticleSystem>("ParticleSystem")
        .field("emitting", &ParticleSystem::emitting)
        .field("rate", &ParticleSystem::rate, {0.0f, kRateLimit})
        .field("lifetime", &ParticleSystem::lifetime)
        .field("speed", &ParticleSystem::speed)
        .field("size", &ParticleSystem::size)
        .field("endSize", &ParticleSystem::endSize)
        .field("color", &ParticleSystem::color)
        .field("endColor", &ParticleSystem::endColor)
        .field("gravity", &ParticleSystem::gravity)
        .field("drag", &ParticleSystem::drag)
        .field("shape", &ParticleSystem::shape)
        .field("boxSize", &ParticleSystem::boxSize)
        .field("coneAngle", &ParticleSystem::coneAngle)
        .field("maxParticles", &ParticleSystem::maxParticles, {0, kParticleLimit})
        .field("additive", &ParticleSystem::additive)
        .field("prewarm", &ParticleSystem::prewarm)
        .field("cameraFadeNear", &ParticleSystem::cameraFadeNear)
        .field("cameraFadeFar", &ParticleSystem::cameraFadeFar)
        .field("material", &ParticleSystem::material)
        .op("Play", &ParticleSystem::Play)
        .op("Stop", &ParticleSystem::Stop)
        .op("Clear", &ParticleSystem::Clear)
        .op("Emit", &ParticleSystem::Emit)
        .op("setEmitting", &ParticleSystem::setEmitting);
}

} // namespace engine
