#include "common.glsl"
in vec2 vUv;
in vec4 vColor;
in float vVisible;
out vec4 fragColor;
uniform sampler2D uMainTexture;
uniform float uTextured;
uniform vec4 uFogColor;
uniform float uAdditive;
void main() {
    vec2 fromCentre = vUv * 2.0 - 1.0;
    vec4 colour = vColor;
    // A plain sprite has no texture to read: a fetch per pixel costs much on a software rasteriser.
    if (uTextured > 0.5) colour *= texture(uMainTexture, vUv);
    colour.a *= smoothstep(1.0, 0.25, length(fromCentre));
    // Added light fades out in fog; blended smoke takes the fog's colour.
    colour.rgb = uAdditive > 0.5 ? colour.rgb * vVisible : mix(uFogColor.rgb, colour.rgb, vVisible);
    fragColor = colour;
}
