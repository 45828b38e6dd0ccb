/*
 * Translates sampler descriptions into GL sampler objects and ties linked programs to the pipeline
 * states that use them. A sampler is made at once on the current context and deleted through the
 * queue, while pipelines share ownership of their programs.
 */
#include "kit/gpu/gl/GlStates.hpp"

#include "kit/gpu/gl/GlFormats.hpp"

namespace kit {

namespace {
GLint address(SamplerDescriptor::AddressMode mode)
{
    switch (mode) {
    case SamplerDescriptor::AddressMode::clampToEdge:
        return GL_CLAMP_TO_EDGE;
    case SamplerDescriptor::AddressMode::repeat:
        return GL_REPEAT;
    case SamplerDescriptor::AddressMode::mirrorRepeat:
        return GL_MIRRORED_REPEAT;
    }
    return GL_CLAMP_TO_EDGE;
}

// GL folds the filter within a level and the choice between levels into one value: linear with a
// nearest mip filter gives GL_LINEAR_MIPMAP_NEAREST. The values without MIPMAP sample the base
// level alone.
GLint minification(const SamplerDescriptor& d)
{
    const bool linear = d.minFilter == SamplerDescriptor::Filter::linear;
    switch (d.mipFilter) {
    case SamplerDescriptor::MipFilter::notMipmapped:
        return linear ? GL_LINEAR : GL_NEAREST;
    case SamplerDescriptor::MipFilter::nearest:
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case SamplerDescriptor::MipFilter::linear:
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
    return GL_NEAREST;
}
} // namespace

GlSamplerState::GlSamplerState(std::shared_ptr<GlDeletionQueue> deletions,
                               const SamplerDescriptor& descriptor)
    : deletions_(std::move(deletions)), descriptor_(descriptor)
{
    glCreateSamplers(1, &name_);
    glSamplerParameteri(name_, GL_TEXTURE_MIN_FILTER, minification(descriptor));
    glSamplerParameteri(name_, GL_TEXTURE_MAG_FILTER,
                        descriptor.magFilter == SamplerDescriptor::Filter::linear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(name_, GL_TEXTURE_WRAP_S, address(descriptor.sAddressMode));
    glSamplerParameteri(name_, GL_TEXTURE_WRAP_T, address(descriptor.tAddressMode));
    glSamplerParameteri(name_, GL_TEXTURE_WRAP_R, address(descriptor.rAddressMode));
    // Without a compare function the mode keeps GL's default, and a lookup returns the stored
    // depth instead of a comparison result.
    if (descriptor.compareFunction) {
        glSamplerParameteri(name_, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glSamplerParameteri(name_, GL_TEXTURE_COMPARE_FUNC,
                            static_cast<GLint>(GlFormats::compare(*descriptor.compareFunction)));
    }
    if (descriptor.maxAnisotropy > 1) {
        glSamplerParameterf(name_, GL_TEXTURE_MAX_ANISOTROPY, static_cast<float>(descriptor.maxAnisotropy));
    }
}

GlSamplerState::~GlSamplerState()
{
    // Copied to a local so that the posted task does not refer to this object, which is going
    // away.
    GLuint name = name_;
    deletions_->post([name] { glDeleteSamplers(1, &name); });
}

GlRenderPipelineState::GlRenderPipelineState(RenderPipelineDescriptor descriptor,
                                             std::shared_ptr<GlProgram> vertex,
                                             std::shared_ptr<GlProgram> fragment)
    : descriptor_(std::move(descriptor)), vertex_(std::move(vertex)), fragment_(std::move(fragment))
{
    // Functions named "sky" and "fog" give "sky/fog"; with no fragment function the label ends at
    // the slash, "sky/".
    if (descriptor_.label.empty()) {
        descriptor_.label =
            descriptor_.vertexFunction.name + "/" +
            (descriptor_.fragmentFunction ? descriptor_.fragmentFunction->name : std::string());
    }
    descriptor_.library = nullptr; // the programs are held here; the library may go
}

GlComputePipelineState::GlComputePipelineState(Function function, std::shared_ptr<GlProgram> program)
    : function_(std::move(function)), program_(std::move(program))
{
    // name() may link the program here, so a context must be current. The ones remain if the query
    // fails, since GL then leaves the array untouched.
    GLint size[3] = {1, 1, 1};
    glGetProgramiv(program_->name(), GL_COMPUTE_WORK_GROUP_SIZE, size);
    threadgroupSize_ = {static_cast<std::uint32_t>(size[0]), static_cast<std::uint32_t>(size[1]),
                        static_cast<std::uint32_t>(size[2])};
}

} // namespace kit
