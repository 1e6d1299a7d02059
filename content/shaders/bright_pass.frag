#include "common.glsl"
#include "screen_pass.glsl"
// The parts brighter than the threshold, into an image a quarter of the size each way: four
// bilinear taps average the 4 x 4 source pixels under each output pixel, so small highlights
// are not skipped.
uniform sampler2D uSource;
uniform vec2 uSourceTexel;
uniform float uThreshold;
vec3 bright(vec2 at) {
    vec3 c = texture(uSource, at).rgb;
    float brightness = max(c.r, max(c.g, c.b));
    return c * (max(brightness - uThreshold, 0.0) / max(brightness, 0.0001));
}
void main() {
    vec3 sum = bright(vUv + vec2(-1.0, -1.0) * uSourceTexel) + bright(vUv + vec2(1.0, -1.0) * uSourceTexel) +
               bright(vUv + vec2(-1.0, 1.0) * uSourceTexel) + bright(vUv + vec2(1.0, 1.0) * uSourceTexel);
    fragColor = vec4(sum * 0.25, 1.0);
}
