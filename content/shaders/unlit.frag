#include "common.glsl"
#include "fog.glsl"
#define VARYING in
#include "surface_varyings.glsl"
out vec4 fragColor;
uniform vec4 uColor;
uniform sampler2D uMainTexture;
uniform vec3 uCameraPosition;
void main() {
    vec4 colour = uColor * texture(uMainTexture, vUv) * vColor;
    float distance = length(uCameraPosition - vWorldPosition);
    fragColor = vec4(mix(uFogColor.rgb, colour.rgb, fogVisibility(distance)), colour.a);
}
