#include "common.glsl"
#include "screen_pass.glsl"
// Exposure, lift/gamma/gain, contrast, saturation and tint on the finished image.
uniform sampler2D uSource;
uniform float uExposure; // stops
uniform float uContrast;
uniform float uSaturation;
uniform float uGamma;
uniform vec3 uLift;
uniform vec3 uGain;
uniform vec3 uTint;
void main() {
    vec3 c = texture(uSource, vUv).rgb;
    c *= exp2(uExposure);
    c = uGain * (c + uLift * (1.0 - c));
    c = pow(max(c, vec3(0.0)), vec3(1.0 / max(uGamma, 0.01)));
    c = (c - 0.5) * uContrast + 0.5;
    float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
    c = mix(vec3(luma), c, uSaturation) * uTint;
    fragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
