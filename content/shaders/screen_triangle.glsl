// One triangle covering the target, its corners from the vertex number; with vUv (0..1) and vNdc
// (-1..1) across the target for the fragment shader (screen_pass.glsl).
out vec2 vUv;
out vec2 vNdc;
vec2 screenCorner() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    vUv = p * 0.5 + 0.5;
    return p;
}
