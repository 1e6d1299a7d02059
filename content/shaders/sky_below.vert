#include "common.glsl"
// The dome under the ring below the horizon (GlSky): nothing there but the colour bands, which
// change slowly enough there to be looked up per vertex, its rings stepping evenly in sqrt(-h).
layout(location = 0) in vec3 aDirection;
uniform mat4 uViewProjection; // of the camera's rotation only
uniform float uRadius;        // between the near and far planes
uniform float uExposure;
uniform sampler2D uBands;     // colour by height, at u = 0.5 + 0.5 sign(h) sqrt(|h|)
out vec3 vColour;
void main() {
    float h = normalize(aDirection).y;
    vColour = textureLod(uBands, vec2(0.5 + 0.5 * sign(h) * sqrt(abs(h)), 0.5), 0.0).rgb * uExposure;
    gl_Position = uViewProjection * vec4(aDirection * uRadius, 1.0);
}
