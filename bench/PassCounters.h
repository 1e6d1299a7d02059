#pragma once
#include <benchmark/benchmark.h>

namespace engine {
class World;
}

namespace bench {

// The frame's passes (shadow, opaque, sky, transparent, effects, UI), timed apart over a few frames
// run after the timed ones, as counters in milliseconds: the timing waits for each pass to finish,
// so it is kept out of the frame time.
void addPassTimes(benchmark::State& state, engine::World& world);

} // namespace bench
