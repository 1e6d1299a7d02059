#include "engine/render/GlShaders.h"

namespace engine::shaders {

namespace {

const char* header = R"(#version 330 core
precision highp float;
precision highp int;
precision highp sampler2DShadow;
)";

// Shared by every scene shader that is fogged.
const char* fogCode = R"(
uniform vec4 uFogColor;
uniform vec4 uFog; // mode (0 off, 1 linear, 2 exp, 3 exp2), density, start, end
float fogVisibility(float distance) {
    if (uFog.x < 0.5) return 1.0;
    if (uFog.x < 1.5) return clamp((uFog.w - distance) / max(uFog.w - uFog.z, 0.0001), 0.0, 1.0);
    if (uFog.x < 2.5) return exp(-uFog.y * distance);
    float d = uFog.y * distance;
    return exp(-d * d);
}
)";

std::string with(const char* body) { return std::string(header) + body; }
std::string withFog(const char* body) { return std::string(header) + fogCode + body; }

} // namespace

std::string litVertex() {
    return with(R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
// Per instance: the model matrix by columns, then the normal matrix by columns.
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
layout(location = 8) in vec3 aNormal0;
layout(location = 9) in vec3 aNormal1;
layout(location = 10) in vec3 aNormal2;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform vec4 uTextureTransform;
out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadowPosition;
void main() {
    vec4 world = mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
    vWorldPosition = world.xyz;
    vNormal = mat3(aNormal0, aNormal1, aNormal2) * aNormal;
    vUv = aUv * uTextureTransform.xy + uTextureTransform.zw;
    vColor = aColor;
    vShadowPosition = uShadowMatrix * world;
    gl_Position = uViewProjection * world;
}
)");
}

std::string litFragment() {
    return withFog(R"(
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadowPosition;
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
uniform float uShadowStrength;    // 0: no shadows on this surface
uniform float uShadowTexel;

float sunShadow(float facing) {
    if (uShadowStrength <= 0.0) return 1.0;
    vec3 p = vShadowPosition.xyz / vShadowPosition.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = mix(0.0025, 0.0006, facing);
    float lit = 0.0;
    lit += texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, p.z - bias));
    lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, p.z - bias));
    lit += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, p.z - bias));
    lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, p.z - bias));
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
    float sunFacing = max(dot(n, toSun), 0.0);
    colour += shade(n, toEye, toSun, uSunColor * sunShadow(sunFacing), albedo.rgb);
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
    colour = mix(uFogColor.rgb, colour, fogVisibility(distance));
    fragColor = vec4(colour, albedo.a);
}
)");
}

std::string unlitFragment() {
    return withFog(R"(
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadowPosition;
out vec4 fragColor;
uniform vec4 uColor;
uniform sampler2D uMainTexture;
uniform vec3 uCameraPosition;
void main() {
    vec4 colour = uColor * texture(uMainTexture, vUv) * vColor;
    float distance = length(uCameraPosition - vWorldPosition);
    fragColor = vec4(mix(uFogColor.rgb, colour.rgb, fogVisibility(distance)), colour.a);
}
)");
}

std::string shadowVertex() {
    return with(R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0)); }
)");
}

std::string shadowFragment() {
    return with(R"(
void main() {}
)");
}

std::string fullScreenVertex() {
    return with(R"(
out vec2 vUv;
out vec2 vNdc;
void main() {
    // One triangle covering the screen, corners from the vertex number.
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)");
}

std::string skyFragment() {
    return with(R"(
in vec2 vUv;
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInverseViewProjection; // of the camera's rotation only
uniform vec3 uTopColor;
uniform vec3 uHorizonColor;
uniform vec3 uGroundColor;
uniform vec3 uSunColor;
uniform vec3 uToSun;
uniform float uSunSize;   // radians
uniform float uSunGlow;
uniform float uCloudCover;
uniform vec3 uCloudColor;
uniform float uCloudSpeed;
uniform float uCloudScale;
uniform float uStars;
uniform float uSnow;
uniform float uHaze;
uniform float uExposure;
uniform float uTime;
uniform vec2 uResolution;

float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float hash3(vec3 p) { return fract(sin(dot(p, vec3(127.1, 311.7, 74.7))) * 43758.5453); }
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), f.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), f.x), f.y);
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
    vec4 nearPoint = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
    vec4 farPoint = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
    float h = dir.y;
    vec3 colour = h >= 0.0 ? mix(uHorizonColor, uTopColor, pow(h, 0.55)) : mix(uHorizonColor, uGroundColor, clamp(pow(-h, 0.35) * 1.3, 0.0, 1.0));
    colour = mix(colour, uHorizonColor, uHaze * exp(-abs(h) * 7.0));

    float cloud = 0.0;
    if (uCloudCover > 0.0 && h > 0.0) {
        vec2 p = dir.xz / (h + 0.12) * uCloudScale * 0.6 + vec2(uTime * uCloudSpeed, uTime * uCloudSpeed * 0.4);
        float n = clouds(p);
        cloud = smoothstep(1.0 - uCloudCover, 1.0 - uCloudCover + 0.35, n) * smoothstep(0.0, 0.1, h);
        vec3 cloudColour = uCloudColor * (0.72 + 0.28 * n) + uSunColor * 0.12 * max(dot(dir, uToSun), 0.0);
        colour = mix(colour, cloudColour, cloud * 0.95);
    }

    float towardsSun = dot(dir, uToSun);
    float angle = acos(clamp(towardsSun, -1.0, 1.0));
    float disc = uSunSize > 0.0 ? 1.0 - smoothstep(uSunSize * 0.8, uSunSize, angle) : 0.0;
    float glow = uSunGlow * (0.5 * pow(max(towardsSun, 0.0), 48.0) + 0.25 * pow(max(towardsSun, 0.0), 6.0));
    float aboveGround = smoothstep(-0.02, 0.01, h);
    colour += uSunColor * (disc * 1.5 + glow) * aboveGround * (1.0 - cloud * 0.9);

    if (uStars > 0.0 && h > 0.0) {
        vec3 cell = floor(dir * 260.0);
        float star = step(0.9965, hash3(cell));
        float twinkle = 0.6 + 0.4 * sin(uTime * 3.0 + hash3(cell + 3.0) * 40.0);
        colour += vec3(star * twinkle * uStars * smoothstep(0.0, 0.15, h) * (1.0 - cloud));
    }

    if (uSnow > 0.0) {
        vec2 screen = gl_FragCoord.xy / uResolution.y;
        for (int layer = 0; layer < 2; ++layer) {
            float scale = 14.0 + 12.0 * float(layer);
            vec2 grid = screen * scale + vec2(sin(uTime * 0.7 + float(layer)) * 0.6, uTime * (1.2 + 0.5 * float(layer)));
            vec2 cellId = floor(grid);
            vec2 inCell = fract(grid) - 0.5 - (vec2(hash(cellId), hash(cellId + 7.0)) - 0.5) * 0.6;
            float flake = smoothstep(0.09, 0.02, length(inCell)) * step(0.55, hash(cellId + 13.0));
            colour = mix(colour, vec3(1.0), flake * uSnow * 0.85);
        }
    }
    fragColor = vec4(colour * uExposure, 1.0);
}
)");
}

std::string particleVertex() {
    return with(R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vWorldPosition;
out vec2 vUv;
out vec4 vColor;
void main() {
    vWorldPosition = aPosition;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)");
}

std::string particleFragment() {
    return withFog(R"(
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
)");
}

std::string brightPassFragment() {
    return with(R"(
in vec2 vUv;
in vec2 vNdc;
out vec4 fragColor;
uniform sampler2D uSource;
uniform float uThreshold;
void main() {
    vec3 c = texture(uSource, vUv).rgb;
    float brightness = max(c.r, max(c.g, c.b));
    float keep = max(brightness - uThreshold, 0.0) / max(brightness, 0.0001);
    fragColor = vec4(c * keep, 1.0);
}
)");
}

std::string blurFragment() {
    return with(R"(
in vec2 vUv;
in vec2 vNdc;
out vec4 fragColor;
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
)");
}

std::string compositeFragment() {
    return with(R"(
in vec2 vUv;
in vec2 vNdc;
out vec4 fragColor;
uniform sampler2D uScene;
uniform sampler2D uBloom;
uniform float uBloomIntensity; // 0: no bloom
uniform float uGrading;        // 0: no grading
uniform float uExposure;
uniform float uContrast;
uniform float uSaturation;
uniform float uGamma;
uniform vec3 uLift;
uniform vec3 uGain;
uniform vec3 uTint;
uniform vec4 uSourceRect;      // offset and size of the part of uScene to show
void main() {
    vec3 c = texture(uScene, uSourceRect.xy + vUv * uSourceRect.zw).rgb;
    if (uBloomIntensity > 0.0) c += texture(uBloom, vUv).rgb * uBloomIntensity;
    if (uGrading > 0.5) {
        c *= exp2(uExposure);
        c = uGain * (c + uLift * (1.0 - c));
        c = pow(max(c, vec3(0.0)), vec3(1.0 / max(uGamma, 0.01)));
        c = (c - 0.5) * uContrast + 0.5;
        float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
        c = mix(vec3(luma), c, uSaturation) * uTint;
    }
    fragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)");
}

} // namespace engine::shaders
