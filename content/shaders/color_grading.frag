#include "common.glsl"
#include "screen_pass.glsl"
#include "color_grading.glsl"
// The grading curve on the image so far.
uniform sampler2D uSource;
void main() { fragColor = vec4(grade(texture(uSource, vUv).rgb), 1.0); }
