#include "common.glsl"
in vec3 vRay; // towards this pixel, from sky.vert
out vec4 fragColor;
// Worked out ahead (GlSky): the colour bands by height, at u = 0.5 + 0.5 sign(h) sqrt(|h|), and
// the clouds' noise over their plane, r + g / 255.
uniform sampler2D uBands;
uniform sampler2D uClouds;
uniform vec3 uCloudLookup; // a point of the cloud plane to uClouds: uv = point * x + (y, z)
uniform vec3 uSunColor;
uniform vec3 uToSun;
uniform float uSunSize;   // radians
uniform float uSunGlow;
uniform float uCloudCover;
uniform vec3 uCloudColor;
uniform float uStars;
uniform float uSnow;
uniform float uExposure;
uniform float uTime;
uniform vec2 uResolution;

#ifdef SKY_STARS_AND_SNOW
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float hash3(vec3 p) { return fract(sin(dot(p, vec3(127.1, 311.7, 74.7))) * 43758.5453); }
#endif
void main() {
    vec3 dir = normalize(vRay);
    float h = dir.y;
    vec3 colour = texture(uBands, vec2(0.5 + 0.5 * sign(h) * sqrt(abs(h)), 0.5)).rgb;

    float cloud = 0.0;
    if (uCloudCover > 0.0 && h > 0.0) {
        vec4 baked = texture(uClouds, dir.xz / (h + 0.12) * uCloudLookup.x + uCloudLookup.yz);
        float n = baked.r + baked.g / 255.0;
        cloud = smoothstep(1.0 - uCloudCover, 1.0 - uCloudCover + 0.35, n) * smoothstep(0.0, 0.1, h);
        vec3 cloudColour = uCloudColor * (0.72 + 0.28 * n) + uSunColor * 0.12 * max(dot(dir, uToSun), 0.0);
        colour = mix(colour, cloudColour, cloud * 0.95);
    }

    float towardsSun = dot(dir, uToSun);
    // The angle from the sun, near enough where the disc is (small angles), and growing beyond.
    float angle = sqrt(max(2.0 * (1.0 - towardsSun), 0.0));
    float disc = uSunSize > 0.0 ? 1.0 - smoothstep(uSunSize * 0.8, uSunSize, angle) : 0.0;
    float t = max(towardsSun, 0.0), t2 = t * t, t6 = t2 * t2 * t2, t12 = t6 * t6, t48 = t12 * t12 * t12 * t12;
    float glow = uSunGlow * (0.5 * t48 + 0.25 * t6);
    float aboveGround = smoothstep(-0.02, 0.01, h);
    colour += uSunColor * (disc * 1.5 + glow) * aboveGround * (1.0 - cloud * 0.9);

#ifdef SKY_STARS_AND_SNOW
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
#endif
    fragColor = vec4(colour * uExposure, 1.0);
}
