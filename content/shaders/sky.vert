#include "common.glsl"
// A dome round the eye, its depth pinned to the far plane by the depth range (GlSky): drawn after
// the opaque meshes with the depth test, the sky is worked out only where nothing covers it. The
// dome comes in two parts, above and below a ring just under the horizon, each with its program.
layout(location = 0) in vec3 aDirection;
uniform mat4 uViewProjection; // of the camera's rotation only
uniform float uRadius;        // between the near and far planes
out vec3 vRay;
void main() {
    vRay = aDirection;
    gl_Position = uViewProjection * vec4(aDirection * uRadius, 1.0);
}
