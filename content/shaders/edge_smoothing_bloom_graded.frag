#include "common.glsl"
#include "screen_pass.glsl"
#include "bloom.glsl"
#include "color_grading.glsl"
#include "edge_smoothing.glsl"
// Edge smoothing, bloom's combine and the grading, as they follow each other in the chain, in one
// pass: no full-size image is stored between them.
void main() { fragColor = vec4(grade(withGlow(smoothedEdges())), 1.0); }
