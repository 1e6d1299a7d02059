#include "common.glsl"
#include "screen_pass.glsl"
#include "bloom.glsl"
#include "edge_smoothing.glsl"
// Edge smoothing with bloom's combine after it, in one pass: the glow (from the scene image as it
// came, before smoothing) added onto the smoothed pixel.
void main() { fragColor = vec4(withGlow(smoothedEdges()), 1.0); }
