#include "common.glsl"
#include "screen_pass.glsl"
// The clouds' noise over their plane, uReach lattice units about uOrigin each way, drawn ahead
// for sky.frag to look up. The value goes out in two bytes (r + g / 255) so the clouds' soft
// edges keep their steps finer than one of eight bits.
uniform vec2 uOrigin;
uniform float uReach;
// Value noise from a baked lattice of random values (uNoise, one per texel, repeating): one
// bilinear fetch at the smoothed position gives what four hashes and their blend would.
uniform sampler2D uNoise;
uniform float uNoiseSize; // texels across
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return texture(uNoise, (i + f + 0.5) / uNoiseSize).r;
}
float clouds(vec2 p) {
    float total = 0.0, amplitude = 0.5;
    for (int octave = 0; octave < 5; ++octave) {
        total += amplitude * noise(p);
        p = p * 2.03 + vec2(1.7, 9.2);
        amplitude *= 0.5;
    }
    return total / 0.97;
}
void main() {
    float n = clamp(clouds(uOrigin + vNdc * uReach), 0.0, 1.0) * 255.0;
    float whole = floor(n);
    fragColor = vec4(whole / 255.0, n - whole, 0.0, 1.0);
}
