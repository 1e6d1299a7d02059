#include "common.glsl"
#include "fog.glsl"
in vec3 vWorldPosition;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uMainTexture;
uniform vec4 uTint;
uniform vec3 uCameraPosition;
uniform float uAdditive;
void main() {
    float r = length(vUv * 2.0 - 1.0);
    vec4 colour = vColor * uTint * texture(uMainTexture, vUv);
    colour.a *= smoothstep(1.0, 0.25, r);
    float visible = fogVisibility(length(uCameraPosition - vWorldPosition));
    // Added light fades out in fog; blended smoke takes the fog's colour.
    colour.rgb = uAdditive > 0.5 ? colour.rgb * visible : mix(uFogColor.rgb, colour.rgb, visible);
    fragColor = colour;
}
