// The blurred bright parts added onto the image, clamped as the image would be stored: for bloom's
// combine, and for edge smoothing when bloom follows it in the chain.
uniform sampler2D uBloom;
uniform float uIntensity;
vec3 withGlow(vec3 c) { return clamp(c + texture(uBloom, vUv).rgb * uIntensity, 0.0, 1.0); }
