#pragma once

// The render tests' programs: a triangle from corner positions (vertex buffer 0) filled with one colour
// (fragment buffer 0).
inline constexpr const char* flatShaders = R"(
#ifdef VERTEX_corners
layout(std430, binding = VERTEX_BUFFER(0)) readonly buffer Corners { vec4 corners[]; };
void main() { gl_Position = corners[gl_VertexID]; }
#endif
#ifdef FRAGMENT_flat
layout(std430, binding = FRAGMENT_BUFFER(0)) readonly buffer Colour { vec4 colour; };
layout(location = 0) out vec4 result;
void main() { result = colour; }
#endif
)";
