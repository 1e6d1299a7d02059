// The grading curve: exposure, lift/gamma/gain, contrast, saturation and tint. Included by the
// grading pass, and by bloom's combine and edge smoothing when grading follows them in the chain.
uniform float uExposure; // stops
uniform float uContrast;
uniform float uSaturation;
uniform float uGamma;
uniform vec3 uLift;
uniform vec3 uGain;
uniform vec3 uTint;
vec3 grade(vec3 c) {
    c *= exp2(uExposure);
    c = uGain * (c + uLift * (1.0 - c));
    c = pow(max(c, vec3(0.0)), vec3(1.0 / max(uGamma, 0.01)));
    c = (c - 0.5) * uContrast + 0.5;
    float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
    return clamp(mix(vec3(luma), c, uSaturation) * uTint, 0.0, 1.0);
}
