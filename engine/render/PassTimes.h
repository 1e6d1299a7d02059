#pragma once

namespace engine {

// Milliseconds the latest frame spent in each pass, summed over its cameras; filled only while
// pass timing is on (benchmarks).
struct PassTimes {
    double shadow = 0;
    double opaque = 0;      // clearing and the opaque meshes
    double sky = 0;
    double transparent = 0; // transparent meshes, particles and the multisample resolve
    double effects = 0;     // the post-effect chain into the frame
    double ui = 0;          // the GUI pass
};

} // namespace engine
