// Fog of the scene, shared by every fogged scene shader.
uniform vec4 uFogColor;
uniform vec4 uFog; // mode (0 off, 1 linear, 2 exp, 3 exp2), density, start, end
float fogVisibility(float distance) {
    if (uFog.x < 0.5) return 1.0;
    if (uFog.x < 1.5) return clamp((uFog.w - distance) / max(uFog.w - uFog.z, 0.0001), 0.0, 1.0);
    if (uFog.x < 2.5) return exp(-uFog.y * distance);
    float d = uFog.y * distance;
    return exp(-d * d);
}
