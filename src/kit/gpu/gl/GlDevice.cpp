/*
 * Makes the GPU objects of one OpenGL context: buffers, textures, samplers, pipelines, shader
 * libraries and the command queue. Construction makes the context current and sets the GL state
 * the rest relies on. The factory methods then pass through `checkThread`, which refuses other
 * threads and runs waiting deletions; GPU-only textures are the exception. Objects that own GL
 * names receive the shared deletion queue, and pipelines accept only libraries of the GL backend.
 */
#include "kit/gpu/gl/GlDevice.hpp"

#include "kit/gpu/GpuError.hpp"
#include "kit/gpu/gl/GlBuffer.hpp"
#include "kit/gpu/gl/GlExecutor.hpp"
#include "kit/gpu/gl/GlFormats.hpp"
#include "kit/gpu/gl/GlShaderLibrary.hpp"
#include "kit/gpu/gl/GlStates.hpp"
#include "kit/gpu/gl/GlTexture.hpp"

#include <algorithm>
#include <vector>

namespace kit {

std::shared_ptr<Device> Device::makeOpenGL(std::shared_ptr<GpuContext> context)
{
    return std::make_shared<GlDevice>(std::move(context));
}

GlDevice::GlDevice(std::shared_ptr<GpuContext> context) : context_(std::move(context))
{
    // First, since the version query and every GL call below need a current context.
    context_->makeCurrent();
    if (epoxy_gl_version() < 45 || !epoxy_is_desktop_gl()) {
        throw GpuError("OpenGL 4.5 core is needed");
    }
    // The owner is read after `makeCurrent` because a context such as `EglContext` learns its
    // thread there. The queue keeps this id for good.
    deletions_ = std::make_shared<GlDeletionQueue>(context_->owner());
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    name_ = renderer ? renderer : "OpenGL";
    textureLimits_ = GlTexture::Limits::read();
    // Puts row 0 of a target at the top of the picture and maps depth to 0 to 1 instead of GL's
    // default -1 to 1.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    // Lets filtering blend across the edges of cube faces, which would otherwise show as seams.
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
}

bool GlDevice::isSoftwareRasterizer() const
{
    // GL names no device type; the renderer string of every CPU rasteriser we may meet says what it is.
    for (const char* software : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"}) {
        // A part of the string is enough, since drivers add details: "llvmpipe (256 bits)" matches
        // "llvmpipe". The fallback name "OpenGL" matches none and so counts as a GPU.
        if (name_.find(software) != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool GlDevice::isContextThread() const
{
    return std::this_thread::get_id() == deletions_->owner();
}

void GlDevice::checkThread() const
{
    if (!isContextThread()) {
        throw GpuError("GPU objects are made only on the context's thread");
    }
    // Making an object is also a chance to free what other threads have released since the last
    // drain.
    deletions_->drain();
}

std::shared_ptr<Buffer> GlDevice::makeBuffer(std::size_t length, const void* initialBytes)
{
    checkThread();
    // Null, not an exception, when the length is zero or the allocation fails.
    return GlBuffer::make(deletions_, length, initialBytes);
}

std::shared_ptr<Texture> GlDevice::makeTexture(const TextureDescriptor& descriptor)
{
    // A texture for the GPU alone makes no GL call here (its storage waits for the context that first draws
    // with it), so any thread may make one.
    if (!GlTexture::isGpuOnly(descriptor)) {
        checkThread();
    } else if (isContextThread()) {
        // Queued deletions call GL, so they run only if this happens to be the context's thread;
        // another thread leaves them waiting.
        deletions_->drain();
    }
    return GlTexture::make(deletions_, textureLimits_, descriptor);
}

std::shared_ptr<SamplerState> GlDevice::makeSamplerState(const SamplerDescriptor& descriptor)
{
    checkThread();
    return std::make_shared<GlSamplerState>(deletions_, descriptor);
}

std::shared_ptr<DepthStencilState> GlDevice::makeDepthStencilState(const DepthStencilDescriptor& descriptor)
{
    checkThread();
    // Takes no deletion queue, unlike the sampler above.
    return std::make_shared<GlDepthStencilState>(descriptor);
}

std::shared_ptr<CommandQueue> GlDevice::makeCommandQueue()
{
    checkThread();
    // On a software rasteriser draws are handed over every `softwareStep` vertices; a step of 0
    // turns that off for a GPU.
    return std::make_shared<CommandQueue>(
        std::make_shared<GlExecutor>(deletions_, isSoftwareRasterizer() ? GlDrawHandOver::softwareStep : 0));
}

bool GlDevice::supportsTextureSampleCount(PixelFormat format, std::uint32_t sampleCount) const
{
    checkThread();
    if (format == PixelFormat::invalid || sampleCount == 0) {
        return false;
    }
    // One sample needs no multisample texture, so the driver is not asked.
    if (sampleCount == 1) {
        return true;
    }
    // The driver lists the counts it offers for this format as a multisample texture.
    const GLenum internal = GlFormats::of(format).internalFormat;
    // Stays 0 if the query writes nothing, which then reads as no support.
    GLint countOfCounts = 0;
    glGetInternalformativ(GL_TEXTURE_2D_MULTISAMPLE, internal, GL_NUM_SAMPLE_COUNTS, 1, &countOfCounts);
    if (countOfCounts <= 0) {
        return false;
    }
    std::vector<GLint> counts(static_cast<std::size_t>(countOfCounts));
    glGetInternalformativ(GL_TEXTURE_2D_MULTISAMPLE, internal, GL_SAMPLES, countOfCounts, counts.data());
    // The count must be listed exactly: if the driver offers 8, 4 and 2, then 4 is supported and 3
    // is not.
    return std::find(counts.begin(), counts.end(), static_cast<GLint>(sampleCount)) != counts.end();
}

std::shared_ptr<ShaderLibrary> GlDevice::makeLibrary(const std::string& source)
{
    checkThread();
    // A software rasteriser holds a translated copy of a program for each context that draws with it, so
    // its programs are linked on the context that first uses them, not on this one as well.
    return GlShaderLibrary::compile(deletions_, source, isSoftwareRasterizer());
}

std::shared_ptr<ShaderLibrary> GlDevice::makeLibrary(const std::filesystem::path& archive)
{
    checkThread();
    // The flag has the same meaning as for a library compiled from source.
    return GlShaderLibrary::load(deletions_, archive, isSoftwareRasterizer());
}

void GlDevice::writeLibraryArchive(const ShaderLibrary& library, const std::filesystem::path& archive)
{
    checkThread();
    const auto* gl = dynamic_cast<const GlShaderLibrary*>(&library);
    if (gl == nullptr) {
        throw GpuError("Only a library of this device can be archived");
    }
    gl->write(archive);
}

std::shared_ptr<RenderPipelineState> GlDevice::makeRenderPipelineState(const RenderPipelineDescriptor& d)
{
    checkThread();
    // The cast gives null both for a missing library and for one of another backend, so one check
    // covers both.
    const auto* library = dynamic_cast<const GlShaderLibrary*>(d.library);
    if (library == nullptr) {
        throw GpuError("A render pipeline needs a library of this device");
    }
    auto vertex = library->program(d.vertexFunction.name);
    // The stage is looked up only after a program of that name was found; a fragment function or
    // kernel under the name is refused here.
    if (!vertex || library->function(d.vertexFunction.name)->stage != Function::Stage::vertex) {
        throw GpuError("No vertex function " + d.vertexFunction.name);
    }
    std::shared_ptr<GlProgram> fragment;
    // Optional: without a fragment function the pipeline is made with a null fragment program. A
    // name that is given must exist, though.
    if (d.fragmentFunction) {
        fragment = library->program(d.fragmentFunction->name);
        if (!fragment || library->function(d.fragmentFunction->name)->stage != Function::Stage::fragment) {
            throw GpuError("No fragment function " + d.fragmentFunction->name);
        }
    }
    return std::make_shared<GlRenderPipelineState>(d, std::move(vertex), std::move(fragment));
}

std::shared_ptr<ComputePipelineState> GlDevice::makeComputePipelineState(const ShaderLibrary& library,
                                                                         const std::string& functionName)
{
    checkThread();
    const auto* gl = dynamic_cast<const GlShaderLibrary*>(&library);
    if (gl == nullptr) {
        throw GpuError("A compute pipeline needs a library of this device");
    }
    auto function = gl->function(functionName);
    if (!function || function->stage != Function::Stage::kernel) {
        throw GpuError("No kernel " + functionName);
    }
    // The function is copied into the pipeline along with its program, so the pipeline does not
    // refer back to the caller's library for it.
    return std::make_shared<GlComputePipelineState>(*function, gl->program(functionName));
}

} // namespace kit
