/*
 * Turns a scene tree into an image on the processor's side. Each call to render advances the
 * actions, flattens the tree into a list of draws and lights, draws solid parts and then blended
 * ones into half-float targets, waits for the GPU and converts the result to 8-bit sRGB. The
 * targets, the GPU copies of scene objects, the draw list and the read-back rows outlive a call,
 * so that similar pictures in a row reuse them. ensureTargets must come before the pass is
 * described, because it also builds the pipelines.
 */
#include "kit/scene/SceneRenderer.hpp"

#include "kit/gpu/BindingTable.hpp"
#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuError.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "kit/scene/SceneMatrix.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace kit {

namespace {

// Half floats hold linear light, and values above 1 survive blending and resolving until srgbTable
// clamps them.
constexpr PixelFormat colorFormat = PixelFormat::rgba16Float;
constexpr PixelFormat depthFormat = PixelFormat::depth32Float;
// Sizes the light arrays of SurfaceRecord and caps the list that collect fills, so the copy in
// render stays inside them.
constexpr std::size_t maximumLights = 8;

// Decodes one sRGB channel to linear light, clamped to 0...1 first: 0.5 gives about 0.214. Light
// colours and the background go through it because shading and blending work on linear values.
float linear(double srgb)
{
    const double c = std::clamp(srgb, 0.0, 1.0);
    return static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
}

// Decodes the bits of a 16-bit float: one sign bit, five exponent bits, ten mantissa bits. For
// example 0x3C00 has exponent 15 and mantissa 0, so it gives 1024 · 2^-10 = 1.
float halfToFloat(std::uint16_t h)
{
    const int exponent = (h >> 10) & 0x1F;
    const int mantissa = h & 0x3FF;
    const float sign = (h & 0x8000) ? -1.0f : 1.0f;
    // Zero and the subnormals have no implied leading bit, so the mantissa alone counts in steps
    // of 2^-24.
    if (exponent == 0) {
        return sign * std::ldexp(static_cast<float>(mantissa), -24);
    }
    // NaN becomes 0 and the infinities become the largest finite half, ±65504, so the clamp in
    // srgbTable gets an ordinary number and its result can be rounded to an integer.
    if (exponent == 31) {
        return mantissa ? 0.0f : sign * 65504.0f;
    }
    return sign * std::ldexp(static_cast<float>(mantissa + 1024), exponent - 25);
}

// Every half-float value to its 8-bit sRGB encoding, so a read-back converts by table look-up.
const std::array<std::uint8_t, 65536>& srgbTable()
{
    // Built once, on first use, and shared by every renderer. The index is the raw bit pattern, so
    // a look-up needs no decoding.
    static const std::array<std::uint8_t, 65536> table = [] {
        std::array<std::uint8_t, 65536> out{};
        for (std::uint32_t bits = 0; bits < 65536; ++bits) {
            // Negative values end at 0 and values above 1 at 255. For example 0x3800 is 0.5, which
            // encodes to about 0.7354 and is stored as 188.
            const float c = std::clamp(halfToFloat(static_cast<std::uint16_t>(bits)), 0.0f, 1.0f);
            const double s = c <= 0.0031308f ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
            out[bits] = static_cast<std::uint8_t>(std::lround(std::clamp(s, 0.0, 1.0) * 255));
        }
        return out;
    }();
    return table;
}

// What the vertex stage gets for each draw, passed byte for byte at slot 2, so the order and sizes
// of the fields must agree with the shader's block. `morph` holds the target count and the
// vertices per target, then two zeros; a count of 0 means no morphing.
struct DrawRecord {
    Float4x4 model;
    Float4x4 viewProjection;
    std::array<float, 20> weights;
    std::array<std::uint32_t, 4> morph;
};
// Two matrices of 64 bytes, 20 weights of 4 bytes and four 4-byte integers: 128 + 80 + 16 = 224,
// with no padding between them.
static_assert(sizeof(DrawRecord) == 224);

// What the fragment stage gets for each part. `material` is roughness, metalness, emission and
// transparency; `flags.x` tells whether the material names a texture and `flags.y` how many
// entries of the light arrays are in use. Being made of Float4 values only, it has no padding.
struct SurfaceRecord {
    Float4 material;
    Float4 flags;
    Float4 camera;
    Float4 ambient;
    std::array<Float4, maximumLights> lightPositions;
    std::array<Float4, maximumLights> lightColors;
};

} // namespace

// The textures one picture size draws into. `samples` is what the device granted and
// `requestedSamples` what the caller asked for; keeping both lets a repeated request that fell
// back to 1 be recognised at once. `resolved` is null for single-sampled pictures.
struct SceneRenderer::Targets {
    int width = 0;
    int height = 0;
    std::uint32_t samples = 0;
    std::uint32_t requestedSamples = 0;
    std::shared_ptr<Texture> color;
    std::shared_ptr<Texture> depth;
    std::shared_ptr<Texture> resolved;
};

// GPU copies of scene objects, keyed by the object and dropped once it is gone.
struct SceneRenderer::Uploads {
    // `indices` and `textures` run parallel to the geometry's elements, so element e draws with
    // entry e of both. A null texture is a valid entry and means the white one is bound.
    struct GeometryCopy {
        // Weak, so a copy never keeps its scene object alive; it only shows when the object is
        // gone.
        std::weak_ptr<SceneGeometry> owner;
        std::shared_ptr<Buffer> vertices;
        std::vector<std::shared_ptr<Buffer>> indices;
        std::vector<std::shared_ptr<Texture>> textures;
    };
    struct MorpherCopy {
        std::weak_ptr<SceneMorpher> owner;
        std::shared_ptr<Buffer> targets;
        // The number of records each target takes up in the buffer, and so the stride from one
        // target to the next.
        std::uint32_t vertexCount = 0;
    };
    std::unordered_map<const SceneGeometry*, GeometryCopy> geometries;
    std::unordered_map<const SceneMorpher*, MorpherCopy> morphers;
    std::unordered_map<const SceneTexture*,
                       std::pair<std::weak_ptr<const SceneTexture>, std::shared_ptr<Texture>>>
        textures;
    // Bound in place of morph targets for nodes without any, so vertex slot 1 is filled for every
    // draw.
    std::shared_ptr<Buffer> noTargets;
    std::shared_ptr<Texture> white;
};

struct SceneRenderer::DrawList {
    struct Draw {
        // Not owned: the pointers hold only while the tree stays as collect found it, so the list
        // is rebuilt for each picture.
        const SceneNode* node;
        Float4x4 model;
    };
    std::vector<Draw> draws;
    Float3 ambient;
    std::vector<std::pair<Float3, Float3>> omni; // world position, linear colour × intensity
    // The walk's nodes still to visit, each with its parent's world transform; kept between pictures so a
    // picture allocates no list of its own.
    struct Visit {
        const SceneNode* node;
        Float4x4 parent;
    };
    std::vector<Visit> toVisit;
};

// Makes what does not depend on picture size or sample count. The two pipelines do depend on the
// sample count and are left to ensureTargets.
SceneRenderer::SceneRenderer(std::shared_ptr<Device> device, const std::string& shaderSource)
    : device_(std::move(device)), uploads_(std::make_unique<Uploads>()), list_(std::make_unique<DrawList>())
{
    queue_ = device_->makeCommandQueue();
    library_ = device_->makeLibrary(BindingTable::glslDefinitions() + shaderSource);
    DepthStencilDescriptor writes;
    writes.depthCompareFunction = DepthStencilDescriptor::CompareFunction::less;
    writes.depthWriteEnabled = true;
    depthWrites_ = device_->makeDepthStencilState(writes);
    // Tests against the depth already drawn but leaves it unchanged, for materials that must not
    // hide what is drawn after them.
    DepthStencilDescriptor testOnly = writes;
    testOnly.depthWriteEnabled = false;
    depthTestOnly_ = device_->makeDepthStencilState(testOnly);
    SamplerDescriptor sampling;
    sampling.minFilter = SamplerDescriptor::Filter::linear;
    sampling.magFilter = SamplerDescriptor::Filter::linear;
    sampling.sAddressMode = SamplerDescriptor::AddressMode::repeat;
    sampling.tAddressMode = SamplerDescriptor::AddressMode::repeat;
    sampler_ = device_->makeSamplerState(sampling);
    // Eight zero floats are 32 bytes, the size of one morph record.
    const float none[8] = {};
    uploads_->noTargets = device_->makeBuffer(sizeof none, none);
    TextureDescriptor white;
    white.pixelFormat = PixelFormat::rgba8Unorm_srgb;
    uploads_->white = device_->makeTexture(white);
    // Checked before the white texture is filled below, since that call goes through the pointer.
    if (!queue_ || !depthWrites_ || !depthTestOnly_ || !sampler_ || !uploads_->noTargets ||
        !uploads_->white) {
        throw GpuError("The scene renderer's objects could not be made");
    }
    const std::uint8_t opaqueWhite[4] = {255, 255, 255, 255};
    uploads_->white->replaceRegion({0, 0, 0, 1, 1, 1}, 0, 0, opaqueWhite, 4, 4);
}

// Defined here because the unique_ptr members need the complete Targets, Uploads and DrawList to
// delete them, and the header only declares those.
SceneRenderer::~SceneRenderer() = default;

// The maps are keyed by address, and an address can be used again once its object is destroyed.
// Sweeping before any look-up keeps a new object from being given an older one's copy.
void SceneRenderer::dropCopiesOfGoneObjects()
{
    std::erase_if(uploads_->geometries, [](const auto& entry) { return entry.second.owner.expired(); });
    std::erase_if(uploads_->morphers, [](const auto& entry) { return entry.second.owner.expired(); });
    std::erase_if(uploads_->textures, [](const auto& entry) { return entry.second.first.expired(); });
}

void SceneRenderer::release()
{
    targets_.reset();
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<std::uint16_t>().swap(readBack_);
    dropCopiesOfGoneObjects();
}

// Makes sure targets_ and both pipelines fit the request. A changed size replaces only the
// textures; a changed sample count, or a first call after release, also rebuilds the pipelines.
void SceneRenderer::ensureTargets(int width, int height, std::uint32_t samples)
{
    // The same request as last time keeps its targets without asking the driver again.
    if (targets_ && targets_->width == width && targets_->height == height &&
        targets_->requestedSamples == samples) {
        return;
    }
    const std::uint32_t requested = samples;
    // Colour and depth must share one sample count, so if either format lacks it both drop
    // straight to 1; no count in between is tried.
    if (!device_->supportsTextureSampleCount(colorFormat, samples) ||
        !device_->supportsTextureSampleCount(depthFormat, samples)) {
        samples = 1;
    }
    // A different request can end in the same count: after 8 fell back to 1, a request for 4 that
    // also falls back keeps the targets and only notes the new request.
    if (targets_ && targets_->width == width && targets_->height == height && targets_->samples == samples) {
        targets_->requestedSamples = requested;
        return;
    }
    // Worked out before targets_ is replaced, since it compares with the old count.
    const bool newSampleCount = !targets_ || targets_->samples != samples;
    // Built aside, so a texture that cannot be made throws while the previous targets are still in
    // place.
    auto made = std::make_unique<Targets>();
    made->width = width;
    made->height = height;
    made->samples = samples;
    made->requestedSamples = requested;
    const auto target = [&](PixelFormat format, std::uint32_t count, std::uint32_t usage,
                            TextureDescriptor::StorageMode storage) {
        TextureDescriptor d;
        d.type = count > 1 ? TextureDescriptor::Type::type2DMultisample : TextureDescriptor::Type::type2D;
        d.pixelFormat = format;
        d.width = static_cast<std::uint32_t>(width);
        d.height = static_cast<std::uint32_t>(height);
        d.sampleCount = count;
        d.storageMode = storage;
        d.usage = usage;
        d.label = "Scene target";
        auto texture = device_->makeTexture(d);
        if (!texture) {
            throw GpuError("The scene's render target could not be made");
        }
        return texture;
    };
    made->color = target(colorFormat, samples, TextureDescriptor::renderTarget,
                         TextureDescriptor::StorageMode::privateStorage);
    made->depth = target(depthFormat, samples, TextureDescriptor::renderTarget,
                         TextureDescriptor::StorageMode::privateStorage);
    // A multisampled texture is resolved to one sample per pixel at the end of the pass, and this
    // extra texture receives the result.
    if (samples > 1) {
        made->resolved =
            target(colorFormat, 1, TextureDescriptor::renderTarget | TextureDescriptor::shaderRead,
                   TextureDescriptor::StorageMode::shared);
    }
    targets_ = std::move(made);
    if (newSampleCount) {
        RenderPipelineDescriptor d;
        d.library = library_.get();
        d.vertexFunction = {"sceneVertex", Function::Stage::vertex};
        d.fragmentFunction = Function{"sceneFragment", Function::Stage::fragment};
        d.colorAttachments[0].pixelFormat = colorFormat;
        d.depthAttachmentPixelFormat = depthFormat;
        d.sampleCount = samples;
        d.label = "Scene opaque";
        opaquePipeline_ = device_->makeRenderPipelineState(d);
        // The same descriptor serves again, so the blended pipeline differs from the opaque one
        // only in blending and label. With source alpha 0.25 the colour is a quarter source and
        // three quarters what was there; alpha becomes 0.25 + 0.75 · 1 = 1 over the opaque
        // background.
        auto& blend = d.colorAttachments[0];
        blend.blendingEnabled = true;
        blend.sourceRGBBlendFactor = RenderPipelineDescriptor::BlendFactor::sourceAlpha;
        blend.destinationRGBBlendFactor = RenderPipelineDescriptor::BlendFactor::oneMinusSourceAlpha;
        blend.sourceAlphaBlendFactor = RenderPipelineDescriptor::BlendFactor::one;
        blend.destinationAlphaBlendFactor = RenderPipelineDescriptor::BlendFactor::oneMinusSourceAlpha;
        d.label = "Scene blended";
        blendedPipeline_ = device_->makeRenderPipelineState(d);
    }
}

// Adds the draws and lights under `node` to `list` in depth-first order, parents before children.
// It clears only the visit stack; the caller must have emptied the draws and lights.
void SceneRenderer::collect(const SceneNode& node, DrawList& list)
{
    // Walk the tree with the parent's transform in hand, so each node's world transform costs one product.
    auto& stack = list.toVisit;
    stack.clear();
    stack.push_back({&node, Float4x4::identity()});
    while (!stack.empty()) {
        // A copy, because the pop below ends the entry's life and the pushes further down may move
        // the whole stack.
        const DrawList::Visit frame = stack.back();
        stack.pop_back();
        const Float4x4 world = SceneMatrix::multiply(frame.parent, frame.node->localTransform());
        if (frame.node->geometry) {
            list.draws.push_back({frame.node, world});
        }
        if (const auto& light = frame.node->light) {
            // An intensity of 1000 leaves the colour as it is, and 500 halves it.
            const float scale = static_cast<float>(light->intensity / 1000);
            const Float3 color =
                Float3{linear(light->color.red), linear(light->color.green), linear(light->color.blue)} *
                scale;
            // Ambient lights add up without limit and ignore their position. Omni lights keep
            // their place, the fourth column of the world matrix, and those after the first eight
            // in walk order are left out.
            if (light->type == SceneLight::Type::ambient) {
                list.ambient += color;
            } else if (list.omni.size() < maximumLights) {
                list.omni.push_back({{world.columns[3][0], world.columns[3][1], world.columns[3][2]}, color});
            }
        }
        const auto& children = frame.node->children();
        // Pushed last to first, so the first child is popped first and draws keep the order of the
        // children.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            stack.push_back({it->get(), world});
        }
    }
}

namespace {

std::shared_ptr<Buffer> upload(Device& device, const void* bytes, std::size_t length)
{
    // Buffers are never smaller than 16 bytes, so a short list is copied into a padded block first: the
    // driver reads the whole allocation from the pointer it is given.
    constexpr std::size_t minimum = 16;
    std::array<std::byte, minimum> padded{};
    // One triangle's three indices are 12 bytes, so they are followed by four zero bytes. An empty
    // list skips this and gets a 16-byte buffer with no initial contents.
    if (length < minimum && length > 0) {
        std::memcpy(padded.data(), bytes, length);
        bytes = padded.data();
    }
    auto buffer = device.makeBuffer(std::max(length, minimum), length > 0 ? bytes : nullptr);
    if (!buffer) {
        throw GpuError("A scene buffer could not be made");
    }
    return buffer;
}

} // namespace

// Blocks until the GPU has finished, since the pixels are read back before it returns. Throws
// GpuError for an empty size, a GPU object that cannot be made or a failed command buffer;
// framesDrawn_ counts only pictures that got through.
std::shared_ptr<const Image> SceneRenderer::render(Scene& scene, const SceneNode* pointOfView, double time,
                                                   int pixelWidth, int pixelHeight, std::uint32_t samples,
                                                   double scale)
{
    if (pixelWidth < 1 || pixelHeight < 1) {
        throw GpuError("A scene picture needs at least one pixel");
    }
    // Actions may move nodes, so they run before collect and the camera read any transform.
    scene.advance(time);
    ensureTargets(pixelWidth, pixelHeight, std::max<std::uint32_t>(samples, 1));
    DrawList& list = *list_;
    list.draws.clear();
    list.omni.clear();
    list.ambient = {};
    collect(*scene.root(), list);

    // Copies of objects that are gone are dropped before new ones are made.
    dropCopiesOfGoneObjects();

    Float4x4 viewProjection = Float4x4::identity();
    Float3 eye;
    const bool hasCamera = pointOfView != nullptr && pointOfView->camera.has_value();
    if (hasCamera) {
        const Float4x4 cameraWorld = pointOfView->worldTransform();
        eye = {cameraWorld.columns[3][0], cameraWorld.columns[3][1], cameraWorld.columns[3][2]};
        const SceneCamera& camera = *pointOfView->camera;
        const float fov = static_cast<float>(camera.yFovDegrees * std::numbers::pi / 180);
        // rigidInverse is enough because localTransform is made of a rotation and a translation
        // only, so the camera's world matrix has no scale to undo.
        viewProjection =
            SceneMatrix::multiply(SceneMatrix::perspective(fov, float(pixelWidth) / float(pixelHeight),
                                                           float(camera.zNear), float(camera.zFar)),
                                  SceneMatrix::rigidInverse(cameraWorld));
    }

    RenderPassDescriptor pass;
    auto& color = pass.colorAttachments[0];
    color.texture = targets_->color;
    color.loadAction = RenderPassDescriptor::LoadAction::clear;
    // Converted to linear light like the lights are; the table look-up at the end turns it back
    // into sRGB.
    color.clearColor = {linear(scene.background.red), linear(scene.background.green),
                        linear(scene.background.blue), 1};
    if (targets_->resolved) {
        color.storeAction = RenderPassDescriptor::StoreAction::multisampleResolve;
        color.resolveTexture = targets_->resolved;
    }
    pass.depthAttachment.texture = targets_->depth;
    pass.label = GpuLabel("Scene picture");
    auto commands = queue_->makeCommandBuffer();
    RenderCommandEncoder encoder = commands->makeRenderCommandEncoder(pass);
    encoder.setViewport(0, 0, pixelWidth, pixelHeight);
    encoder.setCullMode(RenderCommandEncoder::CullMode::none);

    // The part common to the whole picture. Each draw copies it and fills in its own material and
    // `flags.x`.
    SurfaceRecord surface{};
    surface.camera = {eye, 1};
    surface.ambient = {list.ambient, 0};
    for (std::size_t i = 0; i < list.omni.size(); ++i) {
        surface.lightPositions[i] = {list.omni[i].first, 1};
        surface.lightColors[i] = {list.omni[i].second, 0};
    }
    surface.flags.y = static_cast<float>(list.omni.size());

    // Solid parts first, then the see-through ones over them.
    for (const bool blendedPass : {false, true}) {
        // Without a camera nothing is drawn, but the pass still runs, and its clear gives the
        // background.
        if (!hasCamera) {
            break;
        }
        // Within each pass the draws keep the tree's order, so see-through parts that overlap
        // blend in that order, not by distance.
        for (const DrawList::Draw& draw : list.draws) {
            const auto& geometry = draw.node->geometry;
            if (geometry->vertices.empty()) {
                continue;
            }
            auto& copy = uploads_->geometries[geometry.get()];
            // The vertex buffer doubles as the mark that this geometry was uploaded. Its contents
            // are read at that moment only; later pictures use the copy.
            if (!copy.vertices) {
                copy.owner = geometry;
                copy.vertices = upload(*device_, geometry->vertices.data(),
                                       geometry->vertices.size() * sizeof(SceneGeometry::Vertex));
                for (const auto& element : geometry->elements) {
                    copy.indices.push_back(
                        upload(*device_, element.indices.data(), element.indices.size() * 4));
                    copy.textures.push_back(textureFor(element.material.diffuseTexture));
                }
            }
            DrawRecord record{};
            record.model = draw.model;
            record.viewProjection = viewProjection;
            std::shared_ptr<Buffer> targets = uploads_->noTargets;
            if (const auto& morpher = draw.node->morpher; morpher && !morpher->targets().empty()) {
                auto& morphCopy = uploads_->morphers[morpher.get()];
                if (!morphCopy.targets) {
                    morphCopy.owner = morpher;
                    morphCopy.vertexCount = static_cast<std::uint32_t>(geometry->vertices.size());
                    std::vector<std::uint8_t> bytes;
                    for (const auto& target : morpher->targets()) {
                        // Each target is cut or zero-filled to one record per vertex, so target t
                        // begins at byte t · vertexCount · 32. With 100 vertices, target 2 starts
                        // at 6400.
                        std::vector<std::uint8_t> sized = target;
                        sized.resize(geometry->vertices.size() * SceneMorpher::recordBytes, 0);
                        bytes.insert(bytes.end(), sized.begin(), sized.end());
                    }
                    morphCopy.targets = upload(*device_, bytes.data(), bytes.size());
                }
                targets = morphCopy.targets;
                record.morph = {static_cast<std::uint32_t>(morpher->targets().size()), morphCopy.vertexCount,
                                0, 0};
                // Relies on the morpher holding at most 20 weights, the length of record.weights
                // and the value of SceneMorpher::maximumTargets. Entries past the last weight stay
                // 0.
                std::copy(morpher->weights().begin(), morpher->weights().end(), record.weights.begin());
            }
            for (std::size_t e = 0; e < geometry->elements.size(); ++e) {
                const auto& element = geometry->elements[e];
                const SceneMaterial& material = element.material;
                // Chosen per element, so one geometry can have parts in both passes. A
                // transparency of 1 is solid; anything below it waits for the second pass.
                const bool blended = material.transparency < 1;
                if (blended != blendedPass || element.indices.size() < 3) {
                    continue;
                }
                encoder.setRenderPipelineState(blended ? blendedPipeline_ : opaquePipeline_);
                // Depth writing follows the material alone, so a blended part may write depth and
                // a solid one may not.
                encoder.setDepthStencilState(material.writesDepth ? depthWrites_ : depthTestOnly_);
                encoder.setVertexBuffer(copy.vertices, 0, 0);
                encoder.setVertexBuffer(targets, 0, 1);
                encoder.setVertexBytes(&record, sizeof record, 2);
                SurfaceRecord part = surface;
                part.material = {material.roughness, material.metalness, std::max(material.emission, 0.0f),
                                 std::clamp(material.transparency, 0.0f, 1.0f)};
                part.flags.x = material.diffuseTexture ? 1.0f : 0.0f;
                encoder.setFragmentBytes(&part, sizeof part, 0);
                // The copy has no texture when the material names none or textureFor turned it
                // down; white then fills the slot.
                encoder.setFragmentTexture(copy.textures[e] ? copy.textures[e] : uploads_->white, 0);
                encoder.setFragmentSamplerState(sampler_, 0);
                // Rounds down to whole triangles: 8 indices draw 6.
                encoder.drawIndexedPrimitives(RenderCommandEncoder::PrimitiveType::triangle,
                                              static_cast<std::uint32_t>(element.indices.size() / 3 * 3),
                                              RenderCommandEncoder::IndexType::uint32, copy.indices[e], 0);
            }
        }
    }
    encoder.endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    if (commands->status() != CommandBuffer::Status::completed) {
        throw GpuError("The scene picture failed: " + commands->error());
    }

    const auto& source = targets_->resolved ? targets_->resolved : targets_->color;
    // Four 16-bit channels per pixel, hence 8 bytes per pixel in the row length below. The vector
    // keeps its memory between pictures.
    readBack_.resize(static_cast<std::size_t>(pixelWidth) * static_cast<std::size_t>(pixelHeight) * 4);
    source->getBytes(
        readBack_.data(), static_cast<std::size_t>(pixelWidth) * 8, 0,
        {0, 0, 0, static_cast<std::uint32_t>(pixelWidth), static_cast<std::uint32_t>(pixelHeight), 1}, 0, 0);
    auto image = std::make_shared<Image>(pixelWidth, pixelHeight, scale);
    const auto& table = srgbTable();
    std::uint32_t* out = image->data();
    for (std::size_t i = 0, n = readBack_.size() / 4; i < n; ++i) {
        const std::uint16_t* texel = &readBack_[4 * i];
        // Packs alpha, red, green and blue from the highest byte down. The target's own alpha is
        // ignored and every pixel is opaque; pure red comes out as 0xFFFF0000.
        out[i] = 0xFF000000u | std::uint32_t(table[texel[0]]) << 16 | std::uint32_t(table[texel[1]]) << 8 |
                 std::uint32_t(table[texel[2]]);
    }
    ++framesDrawn_;
    return image;
}

// Returns the GPU copy of `texture`, made on first use and shared by all elements that name it, or
// null when there is nothing usable to upload.
std::shared_ptr<Texture> SceneRenderer::textureFor(const std::shared_ptr<const SceneTexture>& texture)
{
    // The upload reads width · height · 4 bytes from the pixels, 16 for a 2 × 2 texture, so any
    // other size is refused.
    if (!texture || texture->width < 1 || texture->height < 1 ||
        texture->pixels.size() !=
            static_cast<std::size_t>(texture->width) * static_cast<std::size_t>(texture->height) * 4) {
        return nullptr;
    }
    auto& entry = uploads_->textures[texture.get()];
    if (!entry.second) {
        TextureDescriptor d;
        d.pixelFormat = PixelFormat::rgba8Unorm_srgb;
        d.width = static_cast<std::uint32_t>(texture->width);
        d.height = static_cast<std::uint32_t>(texture->height);
        d.label = "Scene diffuse";
        entry.second = device_->makeTexture(d);
        // The entry left behind has an empty weak pointer, which counts as expired, so the next
        // sweep removes it.
        if (!entry.second) {
            return nullptr;
        }
        entry.first = texture;
        entry.second->replaceRegion({0, 0, 0, d.width, d.height, 1}, 0, 0, texture->pixels.data(),
                                    static_cast<std::size_t>(texture->width) * 4, 0);
    }
    return entry.second;
}

} // namespace kit
