#include "common.glsl"
#include "screen_pass.glsl"
#include "color_grading.glsl"
#include "edge_smoothing.glsl"
// Edge smoothing with the grading that follows it in the chain, in one pass: the image between
// the two is never stored.
void main() { fragColor = vec4(grade(smoothedEdges()), 1.0); }
