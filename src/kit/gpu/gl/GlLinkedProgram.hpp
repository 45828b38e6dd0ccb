#pragma once

#include <epoxy/gl.h>

namespace kit {

// A vertex shader whose three vertices (no attributes) make one triangle covering the whole target.
inline constexpr const char* coveringTriangleVertex = R"(#version 450 core
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A small program of the backend's own (a vertex and a fragment shader given as source), compiled and
// linked on the calling context; throws GpuError naming `what` when it does not link.
GLuint linkBackendProgram(const char* vertexSource, const char* fragmentSource, const char* what);

} // namespace kit
