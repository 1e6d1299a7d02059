#include "common.glsl"
// The dome under the ring below the horizon: its colour comes from sky_below.vert.
in vec3 vColour;
out vec4 fragColor;
void main() { fragColor = vec4(vColour, 1.0); }
