/*
 * Creates textures with fixed storage, moves pixels between them and CPU memory, and deletes them
 * through the queue. make() checks a descriptor against the driver's limits, then allocates shared
 * textures at once and leaves GPU-only ones until name() is first called. One mutex guards both
 * that allocation and the label, while the atomic name lets later callers skip the lock. The pixel
 * transfers run on the queue's owner thread and pass checkAccess() before touching GL.
 */
#include "kit/gpu/gl/GlTexture.hpp"

#include "kit/gpu/GpuError.hpp"
#include "kit/gpu/gl/GlFormats.hpp"

#include <algorithm>
#include <atomic>

namespace kit {

namespace {

// Atomic because textures may be constructed on several threads at once; the first one gets 1.
std::atomic<std::uint64_t> nextSerial{1};

// The zero stays when GL rejects the query, so an unsupported limit allows nothing. Clamping keeps
// a negative answer from wrapping: -1 would turn into 4294967295.
std::uint32_t integer(GLenum limit)
{
    GLint value = 0;
    glGetIntegerv(limit, &value);
    return static_cast<std::uint32_t>(std::max(value, 0));
}

// Decides from the descriptor and limits alone, without calling GL. The zero checks come first, so
// the later tests can take every extent and count to be at least 1.
bool valid(const TextureDescriptor& d, const GlTexture::Limits& limits)
{
    using Type = TextureDescriptor::Type;
    if (d.pixelFormat == PixelFormat::invalid || d.width == 0 || d.height == 0 || d.depth == 0 ||
        d.arrayLength == 0 || d.mipmapLevelCount == 0 || d.sampleCount == 0) {
        return false;
    }
    // Each kind has its own limit: with size 16384 and volumeSize 2048, a width of 4096 passes for
    // a 2D texture and fails for a volume.
    const std::uint32_t largest = d.type == Type::type3D     ? limits.volumeSize
                                  : d.type == Type::typeCube ? limits.cubeSize
                                                             : limits.size;
    if (d.width > largest || d.height > largest) {
        return false;
    }
    if ((d.type == Type::type3D && d.depth > limits.volumeSize) ||
        (d.type == Type::type2DArray && d.arrayLength > limits.layers)) {
        return false;
    }
    // Just a volume loses depth from level to level; array layers keep their number, so they must
    // not lengthen the allowed mip chain.
    std::uint32_t depth = d.type == Type::type3D ? d.depth : 1;
    if (d.mipmapLevelCount > TextureDescriptor::fullMipCount(d.width, d.height, depth)) {
        return false;
    }
    if (d.type == Type::typeCube && d.width != d.height) {
        return false;
    }
    if (d.type == Type::type2DMultisample) {
        // The general sample limit and the one for the format's kind both apply: with samples at 8
        // and depthSamples at 4, a depth texture of 8 samples is refused.
        const std::uint32_t formatSamples =
            isDepthFormat(d.pixelFormat) ? limits.depthSamples : limits.colorSamples;
        return d.mipmapLevelCount == 1 && d.sampleCount <= limits.samples && d.sampleCount <= formatSamples;
    }
    return d.sampleCount == 1;
}

// A new name with the storage `descriptor` asks for, on the current context; 0 when GL refuses it.
GLuint createStorage(const TextureDescriptor& descriptor)
{
    using Type = TextureDescriptor::Type;
    // Clears errors left by earlier calls, so the check further down reports what happened in this
    // function.
    while (glGetError() != GL_NO_ERROR) {
    }
    const GlFormats::Format format = GlFormats::of(descriptor.pixelFormat);
    const auto w = static_cast<GLsizei>(descriptor.width);
    const auto h = static_cast<GLsizei>(descriptor.height);
    const auto levels = static_cast<GLsizei>(descriptor.mipmapLevelCount);
    GLuint name = 0;
    glCreateTextures(GlFormats::target(descriptor.type), 1, &name);
    switch (descriptor.type) {
    case Type::type2D:
    case Type::typeCube:
        // For a cube this one call allocates all six faces.
        glTextureStorage2D(name, levels, format.internalFormat, w, h);
        break;
    case Type::type2DMultisample:
        // The final GL_TRUE asks for the same sample positions in every texel.
        glTextureStorage2DMultisample(name, static_cast<GLsizei>(descriptor.sampleCount),
                                      format.internalFormat, w, h, GL_TRUE);
        break;
    case Type::type3D:
        glTextureStorage3D(name, levels, format.internalFormat, w, h, static_cast<GLsizei>(descriptor.depth));
        break;
    case Type::type2DArray:
        glTextureStorage3D(name, levels, format.internalFormat, w, h,
                           static_cast<GLsizei>(descriptor.arrayLength));
        break;
    }
    // Multisample textures have no sampler state. Setting it would raise a GL error, and the check
    // below would then discard a good texture.
    if (descriptor.type != Type::type2DMultisample) {
        // Defaults for shaders that sample without a sampler object: linear, mip-linear, clamped.
        const bool depth = isDepthFormat(descriptor.pixelFormat);
        glTextureParameteri(name, GL_TEXTURE_MIN_FILTER,
                            depth ? GL_NEAREST : (levels > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR));
        glTextureParameteri(name, GL_TEXTURE_MAG_FILTER, depth ? GL_NEAREST : GL_LINEAR);
        glTextureParameteri(name, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTextureParameteri(name, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTextureParameteri(name, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    }
    if (glGetError() != GL_NO_ERROR || name == 0) {
        // GL ignores the name 0, so this covers both a failed creation and refused storage.
        glDeleteTextures(1, &name);
        return 0;
    }
    if (!descriptor.label.empty()) {
        glObjectLabel(GL_TEXTURE, name, static_cast<GLsizei>(descriptor.label.size()),
                      descriptor.label.data());
    }
    // Another context of the group may be the next to use it: the new storage goes to the GPU now rather
    // than with this context's next batch.
    glFlush();
    return name;
}

} // namespace

// Needs a current context, since each limit is a GL query.
GlTexture::Limits GlTexture::Limits::read()
{
    Limits limits;
    limits.size = integer(GL_MAX_TEXTURE_SIZE);
    limits.volumeSize = integer(GL_MAX_3D_TEXTURE_SIZE);
    limits.cubeSize = integer(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    limits.layers = integer(GL_MAX_ARRAY_TEXTURE_LAYERS);
    limits.samples = integer(GL_MAX_SAMPLES);
    limits.colorSamples = integer(GL_MAX_COLOR_TEXTURE_SAMPLES);
    limits.depthSamples = integer(GL_MAX_DEPTH_TEXTURE_SAMPLES);
    return limits;
}

bool GlTexture::isGpuOnly(const TextureDescriptor& descriptor)
{
    return descriptor.storageMode != TextureDescriptor::StorageMode::shared;
}

// A shared texture that GL refuses gives null here. A GPU-only one is returned without storage, so
// a refusal appears later, as the GpuError thrown by name(). An invalid descriptor gives null for
// both.
std::shared_ptr<GlTexture> GlTexture::make(std::shared_ptr<GlDeletionQueue> deletions, const Limits& limits,
                                           const TextureDescriptor& descriptor)
{
    if (!valid(descriptor, limits)) {
        return nullptr;
    }
    auto texture = std::make_shared<GlTexture>(std::move(deletions), descriptor);
    if (!isGpuOnly(descriptor) && texture->makeStorage() == 0) {
        return nullptr;
    }
    return texture;
}

// Touches no GL, so it needs no current context.
GlTexture::GlTexture(std::shared_ptr<GlDeletionQueue> deletions, TextureDescriptor descriptor)
    : deletions_(std::move(deletions)), descriptor_(std::move(descriptor)), serial_(nextSerial++)
{
}

GlTexture::~GlTexture()
{
    // A texture no context ever used has nothing to delete. A made one goes on the device's context, which
    // shares it with the context that made it.
    if (GLuint name = name_.load(std::memory_order_acquire); name != 0) {
        deletions_->post([name] { glDeleteTextures(1, &name); });
    }
}

// Checks the name again under the lock, so threads that arrive together allocate once. A refusal
// stores 0, which leaves the texture as it was, and the next call tries again. The release store
// pairs with the acquire loads elsewhere.
GLuint GlTexture::makeStorage() const
{
    std::lock_guard lock(storage_);
    GLuint name = name_.load(std::memory_order_relaxed);
    if (name == 0) {
        name = createStorage(descriptor_);
        name_.store(name, std::memory_order_release);
    }
    return name;
}

GLuint GlTexture::name() const
{
    if (GLuint name = name_.load(std::memory_order_acquire); name != 0) {
        return name;
    }
    if (GLuint name = makeStorage(); name != 0) {
        return name;
    }
    // makeStorage() has let go of the lock by now. It is taken again because setLabel() may be
    // changing the label on another thread.
    std::lock_guard lock(storage_);
    throw GpuError("OpenGL refused the storage of the texture \"" + descriptor_.label + "\"");
}

void GlTexture::setLabel(std::string label)
{
    GLuint name = 0;
    {
        // Sharing the lock with makeStorage() leaves two outcomes: the storage is made later and
        // reads the new label, or its name is already visible here and the label is posted.
        std::lock_guard lock(storage_);
        descriptor_.label = label;
        name = name_.load(std::memory_order_relaxed);
    }
    // A texture without storage yet gets the label when its storage is made; a made one gets it on the
    // device's context, in order with its deletion.
    if (name != 0) {
        deletions_->post([name, text = std::move(label)] {
            glObjectLabel(GL_TEXTURE, name, static_cast<GLsizei>(text.size()), text.data());
        });
    }
}

// The common gate for both transfer directions: it throws before any GL call, so a rejected
// transfer leaves texture and pixel-store state unchanged.
void GlTexture::checkAccess(const Region& region, std::uint32_t level, std::uint32_t slice,
                            std::size_t bytesPerRow) const
{
    if (std::this_thread::get_id() != deletions_->owner()) {
        throw GpuError("Texture data can move only on the GPU context's thread");
    }
    if (descriptor_.type == TextureDescriptor::Type::type2DMultisample) {
        throw GpuError("A multisample texture has no CPU access");
    }
    // Each level halves the extent, rounding down but never below 1: a 100 × 5 texture has a level
    // 3 of 12 × 1.
    const std::uint32_t w = std::max(descriptor_.width >> level, 1u);
    const std::uint32_t h = std::max(descriptor_.height >> level, 1u);
    // For anything but a volume the depth is 1, which forces region.z to 0 and region.depth to 1;
    // layers and faces are chosen by slice instead.
    const std::uint32_t d =
        descriptor_.type == TextureDescriptor::Type::type3D ? std::max(descriptor_.depth >> level, 1u) : 1u;
    const std::size_t pixel = bytesPerPixel(descriptor_.pixelFormat);
    // Rows must be whole pixels because GL takes the row length in pixels, not bytes.
    if (level >= descriptor_.mipmapLevelCount || slice >= descriptor_.sliceCount() || region.width == 0 ||
        region.height == 0 || region.depth == 0 || region.x + region.width > w ||
        region.y + region.height > h || region.z + region.depth > d || bytesPerRow < region.width * pixel ||
        bytesPerRow % pixel != 0) {
        throw GpuError("Texture region outside the texture or rows too short");
    }
}

namespace {
// Converts byte strides to GL's units: 256 bytes per row at 4 bytes a pixel is a row length of 64,
// and 1024 bytes per image is then 4 rows. An image stride shorter than a row gives 0, which tells
// GL to use the region's own height. Alignment 1 stops GL from padding rows further. The settings
// stay on the context, so each transfer sets all three again.
void setRowLayout(GLenum rowLength, GLenum imageHeight, GLenum alignment, std::size_t bytesPerRow,
                  std::size_t bytesPerImage, std::size_t pixel)
{
    glPixelStorei(alignment, 1);
    glPixelStorei(rowLength, static_cast<GLint>(bytesPerRow / pixel));
    glPixelStorei(imageHeight, bytesPerImage >= bytesPerRow && bytesPerRow > 0
                                   ? static_cast<GLint>(bytesPerImage / bytesPerRow)
                                   : 0);
}
} // namespace

// The upload reads client memory only while no pixel-unpack buffer is bound; with one bound, GL
// takes the pointer as an offset into it.
void GlTexture::replaceRegion(const Region& region, std::uint32_t level, std::uint32_t slice,
                              const void* bytes, std::size_t bytesPerRow, std::size_t bytesPerImage)
{
    checkAccess(region, level, slice, bytesPerRow);
    const GLuint texture = name();
    const GlFormats::Format format = GlFormats::of(descriptor_.pixelFormat);
    setRowLayout(GL_UNPACK_ROW_LENGTH, GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_ALIGNMENT, bytesPerRow,
                 bytesPerImage, bytesPerPixel(descriptor_.pixelFormat));
    const auto lv = static_cast<GLint>(level);
    switch (descriptor_.type) {
    case TextureDescriptor::Type::type2D:
        glTextureSubImage2D(texture, lv, static_cast<GLint>(region.x), static_cast<GLint>(region.y),
                            static_cast<GLsizei>(region.width), static_cast<GLsizei>(region.height),
                            format.format, format.type, bytes);
        break;
    case TextureDescriptor::Type::type3D:
        glTextureSubImage3D(texture, lv, static_cast<GLint>(region.x), static_cast<GLint>(region.y),
                            static_cast<GLint>(region.z), static_cast<GLsizei>(region.width),
                            static_cast<GLsizei>(region.height), static_cast<GLsizei>(region.depth),
                            format.format, format.type, bytes);
        break;
    default:
        // Cubes and 2D arrays arrive here, as checkAccess() has turned multisample textures away.
        // Direct state access addresses a cube's face as a z offset, so one slice is a depth of 1
        // at z = slice.
        glTextureSubImage3D(texture, lv, static_cast<GLint>(region.x), static_cast<GLint>(region.y),
                            static_cast<GLint>(slice), static_cast<GLsizei>(region.width),
                            static_cast<GLsizei>(region.height), 1, format.format, format.type, bytes);
        break;
    }
}

void GlTexture::getBytes(void* bytes, std::size_t bytesPerRow, std::size_t bytesPerImage,
                         const Region& region, std::uint32_t level, std::uint32_t slice) const
{
    checkAccess(region, level, slice, bytesPerRow);
    const GLuint texture = name();
    const GlFormats::Format format = GlFormats::of(descriptor_.pixelFormat);
    const std::size_t pixel = bytesPerPixel(descriptor_.pixelFormat);
    setRowLayout(GL_PACK_ROW_LENGTH, GL_PACK_IMAGE_HEIGHT, GL_PACK_ALIGNMENT, bytesPerRow, bytesPerImage,
                 pixel);
    const bool volume = descriptor_.type == TextureDescriptor::Type::type3D;
    const std::uint32_t depth = volume ? region.depth : 1;
    // The last row and the last image are counted without trailing padding, so a tightly sized
    // buffer is accepted. A 3 × 2 region at 4 bytes a pixel with 16-byte rows needs 0 + 16 + 12 =
    // 28 bytes, not 32.
    const std::size_t size =
        (depth - 1) * bytesPerImage + (region.height - 1) * bytesPerRow + region.width * pixel;
    const bool layered = descriptor_.type == TextureDescriptor::Type::typeCube ||
                         descriptor_.type == TextureDescriptor::Type::type2DArray;
    // GL checks the size passed here and raises an error instead of writing beyond it. The z
    // offset is the depth position in a volume, the slice in a cube or array, and 0 in a plain 2D
    // texture.
    glGetTextureSubImage(
        texture, static_cast<GLint>(level), static_cast<GLint>(region.x), static_cast<GLint>(region.y),
        static_cast<GLint>(volume ? region.z : (layered ? slice : 0)), static_cast<GLsizei>(region.width),
        static_cast<GLsizei>(region.height), static_cast<GLsizei>(depth), format.format, format.type,
        static_cast<GLsizei>(size), bytes);
}

} // namespace kit
