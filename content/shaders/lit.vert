#include "common.glsl"
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
// Per instance: the model matrix by columns, then the normal matrix by columns.
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
layout(location = 8) in vec3 aNormal0;
layout(location = 9) in vec3 aNormal1;
layout(location = 10) in vec3 aNormal2;
uniform mat4 uViewProjection;
uniform vec4 uTextureTransform;
#define VARYING out
#include "surface_varyings.glsl"
void main() {
    vec4 world = mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
    vWorldPosition = world.xyz;
    vNormal = mat3(aNormal0, aNormal1, aNormal2) * aNormal;
    vUv = aUv * uTextureTransform.xy + uTextureTransform.zw;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
