#pragma once
#include <memory>
#include <string>

namespace engine {
class World;
}

namespace bench {

// The render benchmarks' two worlds, shared by the benchmark and the allocation test.
//
// Mixed: the "Render Demo" scene (sky, fog, sun with shadows, lamps, smoke, bloom, grading, a
// title and a button) with 2,000 cubes, spheres and cylinders in a 50 x 40 grid in front of it.
// Peer: the peer engine's world: 2,000 cubes 4 m apart under one shadowing sun, the clear sky,
// linear fog from 50 to 400 m, a label and a button, no image effects.
enum class BenchWorld { Mixed, Peer };

// A world drawing offscreen at 1280 x 720 with every engine system; null with `error` set when no
// GL context opens (no display) or the scene is missing.
std::unique_ptr<engine::World> openRenderWorld(BenchWorld which, int quality, std::string& error);

const char* nameOf(BenchWorld which);

} // namespace bench
