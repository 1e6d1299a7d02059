// Included first by every shader; the loader puts the version line above it (desktop GL or GLES).
precision highp float;
precision highp int;
precision highp sampler2DShadow;
