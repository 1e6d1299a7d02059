// What lit.vert hands the surface fragment shaders; VARYING is "out" there and "in" here.
VARYING vec3 vWorldPosition;
VARYING vec3 vNormal;
VARYING vec2 vUv;
VARYING vec4 vColor;
