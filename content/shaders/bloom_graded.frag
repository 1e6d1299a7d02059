#include "common.glsl"
#include "screen_pass.glsl"
#include "bloom.glsl"
#include "color_grading.glsl"
// Bloom's combine with the grading that follows it in the chain, in one pass: the glow added
// and clamped as the image would be stored between the two, then graded.
uniform sampler2D uSource;
void main() { fragColor = vec4(grade(withGlow(texture(uSource, vUv).rgb)), 1.0); }
