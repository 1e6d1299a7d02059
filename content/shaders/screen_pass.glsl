// What a full-screen pass fragment shader gets from screen.vert.
in vec2 vUv;  // 0..1 across the target
in vec2 vNdc; // -1..1 across the target
out vec4 fragColor;
