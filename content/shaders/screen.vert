#include "common.glsl"
out vec2 vUv;
out vec2 vNdc;
void main() {
    // One triangle covering the screen, corners from the vertex number.
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
