#include "common.glsl"
#include "screen_triangle.glsl"
// On the far plane: drawn after the opaque meshes with the depth test, the sky is worked out only
// where nothing covers it.
void main() { gl_Position = vec4(screenCorner(), 1.0, 1.0); }
