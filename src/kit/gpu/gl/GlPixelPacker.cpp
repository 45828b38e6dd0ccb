#include "kit/gpu/gl/GlPixelPacker.hpp"

#include "kit/gpu/gl/GlLinkedProgram.hpp"

namespace kit {

namespace {

// One fragment a word: the same integer position picks the word and the place it samples, whatever way up
// the window runs, and the place is where a blit of the rectangle to the target's size samples for that
// pixel (its centre carried over). packUnorm4x8 puts red in the lowest byte, so the bytes land R, G, B, A as
// a read of RGBA bytes does.
constexpr const char* packFragment = R"(#version 450 core
layout(binding = 0) uniform sampler2D picture;
layout(std430, binding = 0) writeonly buffer Packed { uint words[]; };
layout(location = 0) uniform int rowPixels;
layout(location = 1) uniform vec4 rect; // the source rectangle's origin and size, in texels
layout(location = 2) uniform vec2 size; // the target's size, in pixels
void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec2 at = rect.xy + (vec2(pixel) + 0.5) * rect.zw / size;
    vec4 colour = textureLod(picture, at / vec2(textureSize(picture, 0)), 0.0);
    words[pixel.y * rowPixels + pixel.x] = packUnorm4x8(colour);
}
)";

} // namespace

GlPixelPacker::GlPixelPacker()
    : program_(linkBackendProgram(coveringTriangleVertex, packFragment, "The pixel packing program"))
{
    glCreateVertexArrays(1, &vertexArray_);
    glCreateFramebuffers(1, &framebuffer_);
    glCreateSamplers(2, samplers_);
    for (int i = 0; i < 2; ++i) {
        const GLint filter = i == 0 ? GL_NEAREST : GL_LINEAR;
        glSamplerParameteri(samplers_[i], GL_TEXTURE_MIN_FILTER, filter);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_MAG_FILTER, filter);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

GlPixelPacker::~GlPixelPacker()
{
    glDeleteSamplers(2, samplers_);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteVertexArrays(1, &vertexArray_);
    glDeleteProgram(program_);
}

void GlPixelPacker::pack(GLuint texture, const Rect& from, bool linear, std::uint32_t width,
                         std::uint32_t height, GLuint buffer, std::size_t rowPixels)
{
    glNamedFramebufferParameteri(framebuffer_, GL_FRAMEBUFFER_DEFAULT_WIDTH, GLint(width));
    glNamedFramebufferParameteri(framebuffer_, GL_FRAMEBUFFER_DEFAULT_HEIGHT, GLint(height));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, GLsizei(width), GLsizei(height));
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    GLint boundVertexArray = 0; // the executor's, which its later passes keep using
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &boundVertexArray);
    glUseProgram(program_);
    glProgramUniform1i(program_, 0, GLint(rowPixels));
    glProgramUniform4f(program_, 1, GLfloat(from.x), GLfloat(from.y), GLfloat(from.width),
                       GLfloat(from.height));
    glProgramUniform2f(program_, 2, GLfloat(width), GLfloat(height));
    glBindTextureUnit(0, texture);
    glBindSampler(0, samplers_[linear ? 1 : 0]);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, buffer);
    glBindVertexArray(vertexArray_);
    // No memory barrier: a software rasteriser's barrier waits for everything it was given, and the words
    // are read only after a fence set behind this draw has signalled, when its threads have stored them.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, 0);
    glBindSampler(0, 0);
    glBindTextureUnit(0, 0);
    glUseProgram(0);
    glBindVertexArray(GLuint(boundVertexArray));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

} // namespace kit
