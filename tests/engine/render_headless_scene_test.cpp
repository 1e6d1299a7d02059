/*
 * Exercises particles, terrain, skies and scene environments as plain data, so nothing has to be
 * drawn. The fixture installs rendering into a world, and its helpers create emitters and step
 * them by hand with simulate, so particle tests depend on no frame loop. Terrain is asked for its
 * bounds and then for the draws it adds to a DrawList under a chosen frustum. The environment test
 * builds its own world instead, because it needs scene files on disk to load one after the other.
 */
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/geometry/Heightfield.h"
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSetup.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Skies.h"
#include "engine/render/Terrain.h"
#include "engine/geometry/MeshData.h"
#include "support/TempContent.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

class HeadlessScene : public ::testing::Test {
protected:
    HeadlessScene() { installRendering(world, EngineConfig{}); }
    ParticleSystem& emitter(Vec3 eulerDegrees = {0, 0, 0}) {
        GameObject& object = world.createObject("Exhaust");
        object.transform().setEulerAngles(eulerDegrees);
        auto& particles = object.addComponent<ParticleSystem>();
        // Held back so that a test can set the rate and shape first, or create particles by hand
        // with Emit.
        particles.emitting = false;
        return particles;
    }
    static void run(ParticleSystem& particles, float seconds, float step = 0.02f) {
        // The slack keeps rounding in the summed t from adding a step: 0.5 s at 0.02 s gives 25
        // steps, not 26.
        for (float t = 0; t < seconds - 1e-4f; t += step) particles.simulate(step);
    }
    World world;
};

TEST_F(HeadlessScene, ParticlesComeAtTheirRateAndDieAfterTheirLifetime) {
    ParticleSystem& smoke = emitter({0, 90, 0}); // forward is +x
    smoke.rate = 20;
    smoke.lifetime = 1;
    smoke.speed = 2;
    smoke.coneAngle = 0;
    smoke.emitting = true;
    run(smoke, 0.5f);
    // 0.5 s at 20 a second. Lives last at least 0.8 of `lifetime`, here 0.8 s, so none has ended
    // yet.
    EXPECT_EQ(smoke.particles().size(), 10u);
    float oldest = 0;
    for (const Particle& p : smoke.particles()) oldest = std::max(oldest, p.age);
    // The first particle is due after 1 / 20 = 0.05 s, which leaves it 0.45 s old; one step of
    // 0.02 s is allowed either way.
    EXPECT_NEAR(oldest, 0.45f, 0.02f);
    for (const Particle& p : smoke.particles()) {
        EXPECT_NEAR(p.velocity.x, 2, 1e-4);
        EXPECT_NEAR(p.position.x, 2 * p.age, 1e-4) << "moves along the emitter's forward from its birth";
    }
    smoke.Stop();
    // Longer than the full lifetime of 1 s, so even a particle born in the last step before Stop
    // has to be gone.
    run(smoke, 1.05f);
    EXPECT_TRUE(smoke.particles().empty());
}

TEST_F(HeadlessScene, ParticlesFallUnderGravityAndStayUnderTheCap) {
    ParticleSystem& rain = emitter();
    rain.speed = 0;
    rain.gravity = 1;
    // The shortest life is then 4 s, well past the 1.5 s simulated here, so no death can open a
    // place under the cap.
    rain.lifetime = 5;
    rain.maxParticles = 30;
    rain.Emit(100);
    ASSERT_EQ(rain.particles().size(), 30u) << "a burst stops at the cap";
    run(rain, 1.0f);
    for (const Particle& p : rain.particles()) {
        EXPECT_NEAR(p.velocity.y, -9.81f, 0.05f);
        // The exact fall after 1 s is 4.905 m. Stepping velocity and position by 0.02 s can be off
        // by 0.5 x 9.81 x 0.02 = 0.098 m, hence the wide tolerance.
        EXPECT_NEAR(p.position.y, -0.5f * 9.81f, 0.15f);
    }
    rain.rate = 1000;
    rain.emitting = true;
    // Asks for 500 more particles while all 30 places are taken.
    run(rain, 0.5f);
    EXPECT_EQ(rain.particles().size(), 30u);
}

TEST_F(HeadlessScene, APrewarmedCloudStandsFullFromItsFirstStep) {
    ParticleSystem& mist = emitter();
    mist.rate = 30;
    mist.lifetime = 8;
    mist.speed = 0;
    mist.prewarm = true;
    mist.emitting = true;
    mist.simulate(0.02f);
    // Lifetimes are 0.8 to 1 of `lifetime`: about 0.9 x 30 x 8 alive at once.
    EXPECT_NEAR(double(mist.particles().size()), 0.9 * 30 * 8, 20);
    int young = 0, old = 0;
    for (const Particle& p : mist.particles()) {
        young += p.age < 2;
        old += p.age > 5;
    }
    // At 30 a second, about 60 particles are younger than 2 s. The shortest life is 0.8 x 8 = 6.4
    // s, so ages 5 to 6.4 alone hold about 42.
    EXPECT_GT(young, 40) << "ages spread over the lifetime, not one burst";
    EXPECT_GT(old, 40);
    const size_t full = mist.particles().size();
    run(mist, 1.0f);
    EXPECT_NEAR(double(mist.particles().size()), double(full), 20) << "prewarmed once, then it runs as usual";

    ParticleSystem& ageless = emitter();
    ageless.rate = 5;
    // A full cloud would take 1e9 s to build up, while the cap of 100 is reached after 100 / 5 =
    // 20 s of emission.
    ageless.lifetime = 1e9f;
    ageless.maxParticles = 100;
    ageless.prewarm = true;
    ageless.emitting = true;
    ageless.simulate(0.02f); // a bounded number of steps, however long particles live
    EXPECT_EQ(ageless.particles().size(), 100u);
}

TEST_F(HeadlessScene, CameraFadeRisesFromItsNearToItsFarDistance) {
    ParticleSystem& mist = emitter();
    struct Case {
        float fadeNear, fadeFar, depth, strength;
    };
    const Case cases[] = {
        {0, 0, 0.1f, 1}, {0, 0, 50, 1},                 // off
        {4, 12, 2, 0},   {4, 12, 4, 0},   {4, 12, 8, 0.5f}, {4, 12, 12, 1}, {4, 12, 60, 1},
        {6, 6, 5, 0},    {6, 6, 7, 1},                  // a cut rather than a fade
    };
    // Between the two distances the strength is a share of the way: depth 8 in 4..12 gives (8 - 4)
    // / (12 - 4) = 0.5. Equal distances leave no width to divide by, so 6..6 must jump from 0 to
    // 1, and 0..0 must leave the particle at full strength.
    for (const Case& c : cases) {
        mist.cameraFadeNear = c.fadeNear;
        mist.cameraFadeFar = c.fadeFar;
        EXPECT_NEAR(mist.cameraFade(c.depth), c.strength, 1e-5) << c.fadeNear << ".." << c.fadeFar << " at " << c.depth;
    }
}

TEST_F(HeadlessScene, EmitterShapesBoundWhereParticlesStart) {
    ParticleSystem& dust = emitter({0, 0, 0});
    dust.shape = EmitterShape::Cone;
    dust.coneAngle = 10;
    dust.Emit(200);
    // The emitter is not rotated, so its forward is +z and the z of the unit velocity is the
    // cosine of the angle off the axis.
    for (const Particle& p : dust.particles())
        EXPECT_LE(glm::degrees(std::acos(glm::normalize(p.velocity).z)), 10.01f);

    ParticleSystem& fog = emitter({0, 90, 0});
    fog.shape = EmitterShape::Box;
    // Full sizes: particles start within half of each, 2, 0.5 and 0.25, around the emitter. After
    // the 90 degree turn the 0.5 deep local z lies along world x, which gives the 0.25 limit
    // below.
    fog.boxSize = {4, 1, 0.5f};
    fog.Emit(200);
    // The box turns with the object: its local x (4 m wide) now runs along world -z.
    for (const Particle& p : fog.particles()) {
        EXPECT_LE(std::abs(p.position.z), 2.0001f);
        EXPECT_LE(std::abs(p.position.y), 0.5001f);
        EXPECT_LE(std::abs(p.position.x), 0.2501f);
    }
}

TEST_F(HeadlessScene, TerrainDrawsItsHeightfieldInChunksColouredByHeight) {
    auto field = std::make_shared<Heightfield>();
    // 129 samples a side make 128 cells of 1 m. The last column has i = 128 and so a height of
    // 12.8, and with the object at (10, 0, 20) the far corner lies at x = 138, z = 148.
    field->resize(129, {128, 0, 128});
    for (int j = 0; j < 129; ++j)
        for (int i = 0; i < 129; ++i) field->at(i, j) = i * 0.1f; // rises 0.1 m a metre along x
    GameObject& ground = world.createObject("Terrain");
    ground.transform().setPosition({10, 0, 20});
    auto& terrain = ground.addComponent<Terrain>();
    terrain.heightfield = field;
    terrain.colorHeights = {0, 10};
    terrain.heightColors = {Color::black(), Color::white()};

    Bounds bounds;
    ASSERT_TRUE(terrain.worldBounds(bounds));
    EXPECT_EQ(bounds.min, Vec3(10, 0, 20));
    EXPECT_NEAR(bounds.max.x, 138, 1e-4);
    EXPECT_NEAR(bounds.max.y, 12.8f, 1e-4);
    EXPECT_NEAR(bounds.max.z, 148, 1e-4);
    EXPECT_EQ(terrain.chunkCount(), 4u);

    DrawList everything;
    // A box of 1000 m each way holds the whole terrain, so no chunk is culled and the sums below
    // cover all of it.
    terrain.collectDraws(everything, Frustum(glm::orthoLH_NO(-1000.f, 1000.f, -1000.f, 1000.f, -1000.f, 1000.f)));
    ASSERT_EQ(everything.meshes.size(), 4u);
    size_t triangles = 0;
    for (const MeshDraw& draw : everything.meshes) {
        triangles += draw.mesh->indices.size() / 3;
        const MeshData& mesh = *draw.mesh;
        for (size_t v = 0; v < mesh.positions.size(); ++v) {
            float height = mesh.positions[v].y;
            // Black at 0 and white at 10, so height 5 gives 0.5; from 10 up to the top at 12.8 the
            // colour stays white.
            float expected = std::min(1.0f, height / 10);
            ASSERT_NEAR(mesh.colors[v].x, expected, 1e-4) << "at height " << height;
        }
    }
    // Two triangles for each cell. A cell left out or drawn twice at a chunk border would shift
    // this total.
    EXPECT_EQ(triangles, 128u * 128u * 2u);

    // A view of only the near corner draws only the chunk there.
    DrawList corner;
    // Looking straight down with +z up the view: view x is world x, view y is world z.
    terrain.collectDraws(corner, Frustum(glm::orthoLH_NO(10.f, 20.f, 20.f, 30.f, -100.f, 100.f) *
                                         glm::lookAtLH(Vec3(0, 50, 0), Vec3(0, 0, 0), Vec3(0, 0, 1))));
    // The view spans world x 10..20 and z 20..30, the first 10 m of the terrain each way.
    EXPECT_EQ(corner.meshes.size(), 1u);

    // Changing the heights and the revision rebuilds the chunks.
    field->at(0, 0) = 50;
    ++field->revision;
    ASSERT_TRUE(terrain.worldBounds(bounds));
    // Bounds kept from the old heights would still say 12.8 here.
    EXPECT_NEAR(bounds.max.y, 50, 1e-4);
}

TEST_F(HeadlessScene, TenOrMoreDistinctSkiesResolveByName) {
    const auto& names = skyNames();
    EXPECT_GE(names.size(), 10u);
    std::vector<std::map<std::string, Color>> looks;
    for (const std::string& name : names) {
        ASSERT_TRUE(world.setSky(name)) << name;
        auto sky = std::dynamic_pointer_cast<Material>(world.sky());
        ASSERT_NE(sky, nullptr);
        EXPECT_EQ(sky->shader, ShaderKind::Sky);
        EXPECT_EQ(sky->name, name);
        looks.push_back(sky->colors());
    }
    // Compares each pair once, so two names that share one set of colours fail with both names in
    // the message.
    for (size_t a = 0; a < looks.size(); ++a)
        for (size_t b = a + 1; b < looks.size(); ++b) EXPECT_NE(looks[a], looks[b]) << names[a] << " and " << names[b];
    LogCapture log;
    EXPECT_FALSE(world.setSky("sky_plaid"));
}

TEST(RenderEnvironment, SceneSettingsSetAmbientAndFogUntilTheNextLoad) {
    testsupport::TempContent content({"Foggy", "Plain"});
    content.scene("Foggy", R"({"environment": {"ambient": [0.1, 0.2, 0.3], "gravity": -9.81,
        "fog": {"enabled": true, "color": [0.5, 0.6, 0.7], "density": 0.02, "mode": "exp"}}, "objects": []})");
    content.scene("Plain", R"({"environment": {"ambient": "dark"}, "objects": []})");
    WorldOptions options;
    options.contentDir = content.dir();
    World world(options);
    installRendering(world, EngineConfig{});
    RenderSystem& system = *world.system<RenderSystem>();

    ASSERT_TRUE(world.loadSceneNow("Foggy"));
    const Environment& foggy = system.environment();
    EXPECT_EQ(foggy.ambient, (Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_TRUE(foggy.fog.enabled);
    EXPECT_EQ(foggy.fog.mode, FogMode::Exponential);
    // Exponential fog lets through exp(-density x distance), here exp(-0.02 x 50) = exp(-1).
    EXPECT_NEAR(foggy.fogVisibility(50), std::exp(-1.0f), 1e-5);

    system.environment().fog.enabled = false; // switched at run time
    // Frames must not apply the scene's settings again, or a change made while running would be
    // lost at once.
    world.runFrames(2);
    EXPECT_FALSE(system.environment().fog.enabled);

    LogCapture log;
    ASSERT_TRUE(world.loadSceneNow("Plain"));
    // A malformed value does not fail the load: it is logged, and the ambient falls back to the
    // default rather than keeping Foggy's.
    EXPECT_TRUE(log.contains("\"ambient\" must be [r, g, b]"));
    EXPECT_EQ(system.environment().ambient, Environment{}.ambient);
    EXPECT_FALSE(system.environment().fog.enabled);
}

} // namespace
