#include "common.glsl"
#include "screen_pass.glsl"
uniform sampler2D uSource;
uniform vec2 uStep; // one texel along the blur direction
void main() {
    vec3 sum = texture(uSource, vUv).rgb * 0.2270270;
    sum += (texture(uSource, vUv + uStep).rgb + texture(uSource, vUv - uStep).rgb) * 0.1945946;
    sum += (texture(uSource, vUv + 2.0 * uStep).rgb + texture(uSource, vUv - 2.0 * uStep).rgb) * 0.1216216;
    sum += (texture(uSource, vUv + 3.0 * uStep).rgb + texture(uSource, vUv - 3.0 * uStep).rgb) * 0.0540541;
    sum += (texture(uSource, vUv + 4.0 * uStep).rgb + texture(uSource, vUv - 4.0 * uStep).rgb) * 0.0162162;
    fragColor = vec4(sum, 1.0);
}
