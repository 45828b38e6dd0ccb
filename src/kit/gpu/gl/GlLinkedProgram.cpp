/*
 * Builds a program from one vertex and one fragment source; it needs a current GL context, and the
 * caller owns the returned name.
 */
#include "kit/gpu/gl/GlLinkedProgram.hpp"

#include "kit/gpu/GpuError.hpp"

#include <string>
#include <utility>

namespace kit {

GLuint linkBackendProgram(const char* vertexSource, const char* fragmentSource, const char* what)
{
    GLuint program = glCreateProgram();
    for (auto [type, source] :
         {std::pair{GL_VERTEX_SHADER, vertexSource}, std::pair{GL_FRAGMENT_SHADER, fragmentSource}}) {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // Only flags the shader for deletion: it lives on while attached and goes with the
        // program.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // A stage that failed to compile also fails the link, so this one check covers both.
    if (linked != GL_TRUE) {
        glDeleteProgram(program);
        throw GpuError(std::string(what) + " did not link");
    }
    return program;
}

} // namespace kit
