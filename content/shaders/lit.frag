#include "common.glsl"
#include "fog.glsl"
#define VARYING in
#include "surface_varyings.glsl"
out vec4 fragColor;
uniform vec4 uColor;
uniform sampler2D uMainTexture;
uniform vec3 uEmission;
uniform float uShininess;
uniform float uSpecular;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uSunDirection;   // the way the light travels
uniform vec3 uSunColor;       // colour times intensity; black without a sun
uniform int uLightCount;
uniform vec4 uLightPosition[8];   // xyz, range
uniform vec4 uLightDirection[8];  // spot axis xyz, cosine of the half angle
uniform vec4 uLightColor[8];      // rgb times intensity, kind (0 point, 1 spot, 2 directional)
uniform sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;
uniform float uShadowStrength;    // 0: no shadows on this surface
uniform float uShadowTexel;       // one shadow-map texel, in texture coordinates
uniform float uShadowWorldTexel;  // the same in metres

// How much sunlight reaches this point, 0..1. A surface must not shadow itself: the point is
// looked up a little out along its normal (more where it turns from the sun, where one texel of
// the map spans the most depth) and a little towards the sun, by a slope-scaled amount, both in
// texels of the map. Four bilinear comparisons a texel apart soften the stair-steps of the edge.
float sunShadow(vec3 n, vec3 toSun) {
    if (uShadowStrength <= 0.0) return 1.0;
    float cosine = clamp(dot(n, toSun), 0.0, 1.0);
    float sine = sqrt(1.0 - cosine * cosine);
    float slope = min(sine / max(cosine, 0.05), 4.0);
    vec3 world = vWorldPosition + n * (uShadowWorldTexel * 1.5 * sine) + toSun * (uShadowWorldTexel * (0.5 + 0.5 * slope));
    vec4 s = uShadowMatrix * vec4(world, 1.0);
    vec3 p = s.xyz / s.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float lit = 0.0;
    lit += texture(uShadowMap, vec3(p.xy + vec2(-1.0, -1.0) * uShadowTexel * 0.75, p.z));
    lit += texture(uShadowMap, vec3(p.xy + vec2(1.0, -1.0) * uShadowTexel * 0.75, p.z));
    lit += texture(uShadowMap, vec3(p.xy + vec2(-1.0, 1.0) * uShadowTexel * 0.75, p.z));
    lit += texture(uShadowMap, vec3(p.xy + vec2(1.0, 1.0) * uShadowTexel * 0.75, p.z));
    return mix(1.0, lit * 0.25, uShadowStrength);
}

vec3 shade(vec3 n, vec3 toEye, vec3 toLight, vec3 radiance, vec3 albedo) {
    float facing = max(dot(n, toLight), 0.0);
    vec3 halfway = normalize(toLight + toEye);
    float highlight = facing > 0.0 ? pow(max(dot(n, halfway), 0.0), uShininess) * uSpecular : 0.0;
    return radiance * (albedo * facing + vec3(highlight));
}

void main() {
    vec4 albedo = uColor * texture(uMainTexture, vUv) * vColor;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toEye = uCameraPosition - vWorldPosition;
    float distance = length(toEye);
    toEye /= max(distance, 0.0001);
    vec3 colour = albedo.rgb * uAmbient + uEmission;
    vec3 toSun = -uSunDirection;
    colour += shade(n, toEye, toSun, uSunColor * sunShadow(n, toSun), albedo.rgb);
#ifndef SURFACE_WITHOUT_LAMPS
    for (int i = 0; i < uLightCount; ++i) {
        vec3 radiance = uLightColor[i].rgb;
        vec3 toLight;
        if (uLightColor[i].w > 1.5) {
            toLight = -uLightDirection[i].xyz;
        } else {
            vec3 offset = uLightPosition[i].xyz - vWorldPosition;
            float d = length(offset);
            toLight = offset / max(d, 0.0001);
            float r = d / max(uLightPosition[i].w, 0.0001);
            float window = clamp(1.0 - r * r * r * r, 0.0, 1.0);
            radiance *= window * window / (1.0 + 25.0 * r * r);
            if (uLightColor[i].w > 0.5) {
                float cosOuter = uLightDirection[i].w;
                float along = dot(-toLight, uLightDirection[i].xyz);
                radiance *= smoothstep(cosOuter, mix(cosOuter, 1.0, 0.25), along);
            }
        }
        colour += shade(n, toEye, toLight, radiance, albedo.rgb);
    }
#endif
    colour = mix(uFogColor.rgb, colour, fogVisibility(distance));
    fragColor = vec4(colour, albedo.a);
}
