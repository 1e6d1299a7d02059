#include "common.glsl"
#include "screen_pass.glsl"
uniform sampler2D uSource;
uniform float uThreshold;
void main() {
    vec3 c = texture(uSource, vUv).rgb;
    float brightness = max(c.r, max(c.g, c.b));
    float keep = max(brightness - uThreshold, 0.0) / max(brightness, 0.0001);
    fragColor = vec4(c * keep, 1.0);
}
