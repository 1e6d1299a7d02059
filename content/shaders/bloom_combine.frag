#include "common.glsl"
#include "screen_pass.glsl"
// The blurred bright parts added back onto the image.
uniform sampler2D uSource;
uniform sampler2D uBloom;
uniform float uIntensity;
void main() {
    vec3 c = texture(uSource, vUv).rgb + texture(uBloom, vUv).rgb * uIntensity;
    fragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
