#include "common.glsl"
#include "fog.glsl"
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform vec4 uTint;
out vec2 vUv;
out vec4 vColor;
out float vVisible;
void main() {
    vUv = aUv;
    vColor = aColor * uTint;
    // Per corner rather than per pixel: a sprite is small against the fog's distances, and large
    // soft sprites cover much of the screen.
    vVisible = fogVisibility(length(uCameraPosition - aPosition));
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
