#include "common.glsl"
// A UI texture (a 1 x 1 white one for plain shapes) tinted by the vertex colour. A coverage
// texture (a glyph atlas) holds only its alpha, in red, on white.
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform float uCoverage; // 1 for a coverage texture, else 0
out vec4 fragColor;
void main() {
    vec4 texel = texture(uTexture, vUv);
    fragColor = mix(texel, vec4(1.0, 1.0, 1.0, texel.r), uCoverage) * vColor;
}
