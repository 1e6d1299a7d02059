#pragma once
#include "engine/core/MathTypes.h"
#include "engine/render/NamedEnum.h"
#include "engine/render/Renderer.h"

#include <memory>
#include <random>
#include <vector>

namespace engine {

class Material;
class Registry;

enum class EmitterShape { Box = 0, Cone = 1 };
template <>
struct FieldCodec<EmitterShape> : NamedEnumCodec<EmitterShape, 2> {
    static constexpr Names names{{{"box", EmitterShape::Box}, {"cone", EmitterShape::Cone}}};
    static std::string typeName() { return NamedEnumCodec::typeName(names); }
    static std::optional<std::string> read(const nlohmann::json& v, EmitterShape& out, LoadContext&) { return NamedEnumCodec::read(v, out, names); }
};

struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age = 0;
    float lifetime = 1;
};

// CPU-simulated particles drawn as camera-facing soft sprites: exhaust smoke, road dust, rain,
// fog banks. Particles live in world space once emitted. Emission starts on when `emitting` is.
class ParticleSystem : public Renderer {
public:
    // Upper limits of `rate` and `maxParticles`: scene values beyond them are clamped when
    // loaded, and the simulation never goes past them whatever code sets.
    static constexpr float kRateLimit = 20000;       // particles per second
    static constexpr int kParticleLimit = 20000;     // live particles of one system

    bool emitting = true;
    float rate = 10;             // particles per second while emitting, 0..kRateLimit
    float lifetime = 2;          // seconds
    float speed = 1;             // metres per second along the shape's direction
    float size = 0.5f;           // metres across at birth
    float endSize = 1;           // metres across at death
    Color color{1, 1, 1, 0.6f};
    Color endColor{1, 1, 1, 0};
    float gravity = 0;           // multiplier of 9.81 m/s² downward; negative rises
    float drag = 0;              // fraction of velocity lost per second
    EmitterShape shape = EmitterShape::Cone;
    Vec3 boxSize{1, 1, 1};       // box: emission volume, emitted along the object's forward
    float coneAngle = 25;        // cone: half angle in degrees around forward
    int maxParticles = 500;      // 0..kParticleLimit
    bool additive = false;       // light-adding sprites (sparks) rather than blended smoke
    bool prewarm = false;        // the first step starts a whole lifetime in: a standing cloud, not one gathering
    // Fade by depth in front of the camera: nothing is drawn nearer than `cameraFadeNear` metres,
    // full strength from `cameraFadeFar` on (a sprite right at the eye would cover the screen).
    // Off while cameraFadeFar is 0.
    float cameraFadeNear = 0;
    float cameraFadeFar = 0;
    std::shared_ptr<Material> material; // optional texture and tint

    void Play() { emitting = true; }
    void Stop() { emitting = false; }
    void Clear() { particles_.clear(); }
    void Emit(int count);
    void setEmitting(bool on) { emitting = on; }

    const std::vector<Particle>& particles() const { return particles_; }
    Color colorAt(const Particle& p) const;
    float sizeAt(const Particle& p) const;
    // 0..1, the strength of a particle `depth` metres in front of the camera.
    float cameraFade(float depth) const;
    // Advances the simulation; the engine calls this every frame with the frame time.
    void simulate(float seconds);

    void awake() override;
    void update() override;
    bool worldBounds(Bounds& out) const override;
    void collectDraws(DrawList& list, const Frustum& view) const override;

    static void describe(Registry& registry);

private:
    void spawnOne(float age);
    void advance(float seconds);
    void runPrewarm();
    int capacityLimit() const;
    std::vector<Particle> particles_;
    float emitDebt_ = 0;
    bool prewarmed_ = false;
    std::minstd_rand random_{12345};
};

} // namespace engine
