#include "common.glsl"
#include "screen_pass.glsl"
#include "bloom.glsl"
// The blurred bright parts added back onto the image.
uniform sampler2D uSource;
void main() { fragColor = vec4(withGlow(texture(uSource, vUv).rgb), 1.0); }
