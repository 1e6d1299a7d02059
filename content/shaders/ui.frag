#include "common.glsl"
// A UI texture (a 1 x 1 white one for plain shapes) tinted by the vertex colour.
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
