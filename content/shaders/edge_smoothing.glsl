// Edge smoothing on the scene image, in place of multisampling, for edge_smoothing*.frag (alone,
// or with the bloom and grading after it): smoothedEdges() is the pixel's colour. Where the
// brightness around a pixel changes sharply, the edge through it is found (along rows or columns,
// and on which side), followed both ways to its ends, and the pixel takes in as much of its
// neighbour across the edge as its place along the stair step calls for: the middle of a step
// little, its ends half. Flat areas are left after five taps.
uniform sampler2D uSource;
uniform vec2 uSourceTexel;
uniform float uEdgeThreshold; // the least local contrast (0..1) treated as an edge
uniform float uSubpixel;      // 0..1: how much a lone bright or dark pixel is softened
const int searchSteps = 8;
const float stepLengths[searchSteps] = float[](1.0, 1.5, 2.0, 2.0, 2.0, 2.0, 4.0, 8.0);

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
float lumaAt(vec2 uv) { return luma(texture(uSource, uv).rgb); }
float lumaBeside(vec2 pixels) { return lumaAt(vUv + pixels * uSourceTexel); }

vec3 smoothedEdges() {
    vec3 centre = texture(uSource, vUv).rgb;
    float m = luma(centre);
    float n = lumaBeside(vec2(0.0, 1.0)), s = lumaBeside(vec2(0.0, -1.0));
    float e = lumaBeside(vec2(1.0, 0.0)), w = lumaBeside(vec2(-1.0, 0.0));
    float highest = max(m, max(max(n, s), max(e, w)));
    float lowest = min(m, min(min(n, s), min(e, w)));
    float range = highest - lowest;
    if (range < max(uEdgeThreshold, highest * 0.125)) return centre;
    float ne = lumaBeside(vec2(1.0, 1.0)), nw = lumaBeside(vec2(-1.0, 1.0));
    float se = lumaBeside(vec2(1.0, -1.0)), sw = lumaBeside(vec2(-1.0, -1.0));

    // An edge along the rows changes brightness from row to row (and the other way round).
    float betweenRows = abs(nw + sw - 2.0 * w) + 2.0 * abs(n + s - 2.0 * m) + abs(ne + se - 2.0 * e);
    float betweenColumns = abs(sw + se - 2.0 * s) + 2.0 * abs(w + e - 2.0 * m) + abs(nw + ne - 2.0 * n);
    bool alongRows = betweenRows >= betweenColumns;
    vec2 across = alongRows ? vec2(0.0, uSourceTexel.y) : vec2(uSourceTexel.x, 0.0);
    vec2 along = alongRows ? vec2(uSourceTexel.x, 0.0) : vec2(0.0, uSourceTexel.y);
    // The edge lies on the side where the step is steeper.
    float before = alongRows ? s : w, after = alongRows ? n : e;
    bool edgeBefore = abs(before - m) >= abs(after - m);
    if (edgeBefore) across = -across;
    float edgeLuma = 0.5 * (m + (edgeBefore ? before : after));
    float endContrast = 0.25 * max(abs(before - m), abs(after - m));

    // Half a pixel across, on the edge itself, its brightness stays near edgeLuma up to its ends.
    vec2 start = vUv + across * 0.5;
    vec2 back = start - along, ahead = start + along;
    float backEnd = lumaAt(back) - edgeLuma, aheadEnd = lumaAt(ahead) - edgeLuma;
    bool backDone = abs(backEnd) >= endContrast, aheadDone = abs(aheadEnd) >= endContrast;
    for (int i = 0; i < searchSteps && !(backDone && aheadDone); ++i) {
        if (!backDone) {
            back -= along * stepLengths[i];
            backEnd = lumaAt(back) - edgeLuma;
            backDone = abs(backEnd) >= endContrast;
        }
        if (!aheadDone) {
            ahead += along * stepLengths[i];
            aheadEnd = lumaAt(ahead) - edgeLuma;
            aheadDone = abs(aheadEnd) >= endContrast;
        }
    }
    float toBack = alongRows ? vUv.x - back.x : vUv.y - back.y;
    float toAhead = alongRows ? ahead.x - vUv.x : ahead.y - vUv.y;
    bool backNearer = toBack < toAhead;
    float offset = 0.5 - min(toBack, toAhead) / (toBack + toAhead);
    // Only where the step at the nearer end goes the way it does here; otherwise the edge passes by.
    bool centreDarker = m < edgeLuma;
    if (((backNearer ? backEnd : aheadEnd) < 0.0) == centreDarker) offset = 0.0;

    // A pixel unlike all its neighbours (a thin line, a lone speck) is blended by how unlike.
    float neighbours = (2.0 * (n + s + e + w) + (ne + nw + se + sw)) / 12.0;
    float lone = clamp(abs(neighbours - m) / range, 0.0, 1.0);
    lone = lone * lone * (3.0 - 2.0 * lone);
    offset = max(offset, lone * lone * uSubpixel);
    return texture(uSource, vUv + across * offset).rgb;
}
