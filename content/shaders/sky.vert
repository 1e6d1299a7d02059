#include "common.glsl"
#include "screen_triangle.glsl"
// On the far plane: drawn after the opaque meshes with the depth test, the sky is worked out only
// where nothing covers it. The ray to each corner is affine across the screen for a view without
// translation, so it is worked out here and interpolated.
uniform mat4 uInverseViewProjection; // of the camera's rotation only
out vec3 vRay;
void main() {
    vec2 p = screenCorner();
    vec4 nearPoint = uInverseViewProjection * vec4(p, -1.0, 1.0);
    vec4 farPoint = uInverseViewProjection * vec4(p, 1.0, 1.0);
    vRay = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
