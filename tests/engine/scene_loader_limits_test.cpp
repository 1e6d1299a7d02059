/*
 * Checks the particle limits at two places: when fields are loaded from scene data, and when code
 * writes the members directly and then simulates. Loading clamps a value and reports it, while the
 * simulation has to hold the same limits by itself, because direct writes do not pass through the
 * loader.
 */
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace engine;

namespace {

TEST(FieldLimits, ParticleValuesThatWouldExhaustMemoryAreClampedOnLoadWithOneLineEach) {
    struct Case {
        const char* fields;
        float rate;
        int maxParticles;
        std::vector<std::string> problems;
    };
    // Both ends of the range belong to it, so a rate of exactly 20000 gives no problem line. A
    // number out of range moves to the nearer end, but a value of the wrong type is dropped, which
    // leaves the defaults 10 and 500.
    const Case cases[] = {
        {R"({"rate": 1e9, "maxParticles": 2000000000})", ParticleSystem::kRateLimit, ParticleSystem::kParticleLimit,
         {"bad.json: Smoke: ParticleSystem.rate: 1e+09 is outside [0, 20000]; clamped to 20000",
          "bad.json: Smoke: ParticleSystem.maxParticles: 2e+09 is outside [0, 20000]; clamped to 20000"}},
        {R"({"rate": -5, "maxParticles": -1})", 0, 0,
         {"ParticleSystem.rate: -5 is outside [0, 20000]; clamped to 0", "ParticleSystem.maxParticles: -1 is outside [0, 20000]; clamped to 0"}},
        {R"({"rate": 20000, "maxParticles": 750})", 20000, 750, {}},
        {R"({"rate": "fast"})", 10, 500, {"ParticleSystem.rate: wrong type: expected float, got \"fast\" (expected float in [0, 20000])"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        World world;
        ParticleSystem::describe(world.registry());
        auto data = nlohmann::json::parse(std::string(R"({"objects": [{"name": "Smoke", "components": [{"type": "ParticleSystem", "fields": )") +
                                          c.fields + "}]}]}");
        LogCapture log;
        LoadReport report = instantiateData(world, data, "bad.json", nullptr, nullptr);
        ASSERT_EQ(report.roots.size(), 1u);
        auto* smoke = report.roots[0]->getComponent<ParticleSystem>();
        ASSERT_NE(smoke, nullptr);
        EXPECT_EQ(smoke->rate, c.rate);
        EXPECT_EQ(smoke->maxParticles, c.maxParticles);
        EXPECT_EQ(report.problems.size(), c.problems.size());
        for (const std::string& expected : c.problems) EXPECT_EQ(log.count(expected), 1u) << expected;
    }
}

TEST(FieldLimits, ParticleSimulationStaysWithinTheLimitsWhateverCodeSets) {
    World world;
    GameObject& object = world.createObject("Smoke");
    auto& smoke = object.addComponent<ParticleSystem>();
    // Much longer than the simulated time, so no particle expires and the counts below come from
    // emission alone.
    smoke.lifetime = 100;
    smoke.rate = 1e9f;
    smoke.maxParticles = 2000000000;
    smoke.simulate(1.0f / 3);
    // 20000 per second over a third of a second is about 6667 particles; the tolerance of 1 leaves
    // room for the fraction. This must come before Emit, which fills the system up.
    EXPECT_NEAR(double(smoke.particles().size()), ParticleSystem::kRateLimit / 3, 1) << "emits at the rate limit";
    // Adding INT_MAX to the particles already there would overflow an int, so the count must be
    // limited before such a sum.
    smoke.Emit(INT_MAX);
    EXPECT_EQ(smoke.particles().size(), size_t(ParticleSystem::kParticleLimit));
    smoke.simulate(1.0f / 3);
    EXPECT_EQ(smoke.particles().size(), size_t(ParticleSystem::kParticleLimit));

    smoke.Clear();
    // Comparisons with NaN are false, so a plain minimum and maximum can let it through. Clear
    // comes first so that an empty list proves that nothing was emitted.
    smoke.rate = std::nanf("");
    smoke.simulate(1.0f);
    EXPECT_TRUE(smoke.particles().empty()) << "a rate that is not a number emits nothing";
}

} // namespace
