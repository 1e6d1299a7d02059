/*
 * Runs five extra frames with pass timing on and reports each pass's mean as a benchmark counter.
 * The world must have a render system, and these frames move it on by 5/60 s, so call this after
 * the measured loop.
 */
#include "PassCounters.h"

#include "engine/core/World.h"
#include "engine/render/PassTimes.h"
#include "engine/render/RenderSystem.h"

using namespace engine;

namespace bench {

void addPassTimes(benchmark::State& state, World& world) {
    auto* system = world.system<RenderSystem>();
    constexpr int frames = 5;
    PassTimes sum;
    system->setPassTiming(true);
    for (int i = 0; i < frames; ++i) {
        world.frame(1.0f / 60.0f);
        // Read after each frame and summed: shadow times of 2, 2, 3, 2 and 1 ms add up to 10 and
        // are reported as 2.
        const PassTimes t = system->passTimes();
        sum.shadow += t.shadow;
        sum.opaque += t.opaque;
        sum.sky += t.sky;
        sum.transparent += t.transparent;
        sum.effects += t.effects;
        sum.ui += t.ui;
    }
    system->setPassTiming(false);
    state.counters["ms_shadow"] = sum.shadow / frames;
    state.counters["ms_opaque"] = sum.opaque / frames;
    state.counters["ms_sky"] = sum.sky / frames;
    state.counters["ms_transp"] = sum.transparent / frames;
    state.counters["ms_effects"] = sum.effects / frames;
    state.counters["ms_ui"] = sum.ui / frames;
}

} // namespace bench
