#include "common.glsl"
#include "screen_pass.glsl"
#include "edge_smoothing.glsl"
void main() { fragColor = vec4(smoothedEdges(), 1.0); }
