#include "common.glsl"
#include "screen_pass.glsl"
// A part of an image, unchanged: the camera image into the frame, or the frame under a camera
// that keeps what earlier cameras drew.
uniform sampler2D uSource;
uniform vec4 uSourceRect; // offset and size of the part of uSource to show
void main() { fragColor = vec4(texture(uSource, uSourceRect.xy + vUv * uSourceRect.zw).rgb, 1.0); }
