#include "common.glsl"
#include "screen_pass.glsl"
#include "color_grading.glsl"
// Bloom's combine with the grading that follows it in the chain, in one pass: the glow added
// and clamped as the image would be stored between the two, then graded.
uniform sampler2D uSource;
uniform sampler2D uBloom;
uniform float uIntensity;
void main() {
    vec3 c = clamp(texture(uSource, vUv).rgb + texture(uBloom, vUv).rgb * uIntensity, 0.0, 1.0);
    fragColor = vec4(grade(c), 1.0);
}
