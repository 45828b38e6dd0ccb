// ---- Shared prelude of the ocean world's programs
// Every program of the world is compiled from the whole assembled source; an entry point's own block
// (#ifdef VERTEX_name, FRAGMENT_name or KERNEL_name) is the only part that differs. Declarations shared by
// several programs live here, before any piece that uses them.

const float PI = 3.14159265359;

float saturate(float x) { return clamp(x, 0.0, 1.0); }
vec3 saturate(vec3 x) { return clamp(x, vec3(0.0), vec3(1.0)); }
