/*
 * Chooses which floats to draw in a frame and how finely, then encodes the floats, the rope and
 * the bottle. prepare must run before draw and drawRope: it fills the float lists that draw reads
 * and the frustum planes that drawRope culls with. The draw methods change no member, so several
 * passes can share one prepare. drawBottle needs only the stored scene. Visibility is tested in
 * model space, where the float normals lie on the unit sphere.
 */
#include "kit/gpu/Buffer.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "velmora/world/catalog/CatalogMotion.hpp"
#include "velmora/world/echo/DazirEchoFrameState.hpp"
#include "velmora/world/echo/DazirEchoGPU.hpp"
#include "velmora/world/echo/DazirEchoPi.hpp"
#include "velmora/world/core/DazirMatrix.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

using kit::Float3;
using kit::Float4;
using Encoder = kit::RenderCommandEncoder;

constexpr float floatExtent = 0.0066f; // a float's size in radians, for its size on screen

// The inverse model matrix brings the camera to the floats and rope chunks, so one transform
// replaces one per float.
Float3 cameraInModel(const DazirUniforms& uniforms)
{
    return DazirMatrix::transformPoint(DazirMatrix::inverse(uniforms.model), uniforms.camera.xyz());
}

void bindUniforms(Encoder& encoder, const DazirUniforms& uniforms)
{
    encoder.setVertexBytes(&uniforms, sizeof uniforms, 1);
    encoder.setFragmentBytes(&uniforms, sizeof uniforms, 1);
}

void drawRange(Encoder& encoder, const std::shared_ptr<kit::Buffer>& indices, DazirEchoMeshes::Range range,
               std::uint32_t instances)
{
    encoder.drawIndexedPrimitives(Encoder::PrimitiveType::triangle, range.count(), Encoder::IndexType::uint32,
                                  indices, static_cast<std::size_t>(range.lower) * 4, instances);
}

const std::shared_ptr<kit::RenderPipelineState>& floatPipeline(const DazirEchoGPU& gpu,
                                                               DazirEchoFrameState::Pass pass)
{
    switch (pass) {
    case DazirEchoFrameState::Pass::shadow:
        return gpu.shadowPipeline;
    case DazirEchoFrameState::Pass::underwater:
        return gpu.underwaterPipeline;
    case DazirEchoFrameState::Pass::surface:
        return gpu.surfacePipeline;
    case DazirEchoFrameState::Pass::glass:
        break;
    }
    return gpu.transparentPipeline;
}

// The slack moves each plane outward, so an object whose centre lies just outside but whose body
// reaches in is kept. It is a model-space length because the planes have unit normals.
bool insidePlanes(const DazirEchoFrameState::Planes& planes, Float3 point, float slack)
{
    return std::all_of(planes.begin(), planes.end(),
                       [&](const Float4& p) { return kit::dot(p.xyz(), point) + p.w >= -slack; });
}

} // namespace

void DazirEchoFrameState::prepare(const DazirUniforms& uniforms, float pixelsPerRadian)
{
    lists_.reset();
    // The planes are filled before the early return because drawRope needs them even when there
    // are no floats. Including the model matrix puts them in model space.
    fillFrustumPlanes(DazirMatrix::multiply(uniforms.viewProjection, uniforms.model), planes_);
    if (floats_.empty() || listBuffers_.size() != 3) {
        return;
    }
    listSlot_ = (listSlot_ + 1) % 3;
    const std::shared_ptr<kit::Buffer>& buffer = listBuffers_[listSlot_];
    const std::uint32_t cap = listCapacity_;
    auto* entries = static_cast<std::uint32_t*>(buffer->contents());
    const Float3 c = cameraInModel(uniforms);
    const bool underSea = kit::length(c) <= 1;
    std::uint32_t beads = 0, coarse = 0, balls = 0, middle = 0, full = 0;
    float nearest = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < normals_.size(); ++i) {
        const Float3 n = normals_[i];
        // A point n on the unit sphere faces the camera c when dot(c, n) exceeds 1; 0.995 also
        // keeps floats just past the horizon. From distance 2 that reaches about 60 degrees around
        // the point below the camera. At or below sea level only the frustum decides.
        if (!(kit::dot(c, n) >= 0.995f || underSea) || !insidePlanes(planes_, n, 0.01f)) {
            continue;
        }
        const float d = std::max(kit::length(c - n), 0.0001f);
        // With 1000 pixels per radian, a float at distance 0.1 spans 66 pixels and gets a ball
        // with a net, while at 0.5 it spans 13.2 and becomes a bead.
        const float size = pixelsPerRadian * floatExtent / d;
        nearest = std::min(nearest, d);
        const auto index = static_cast<std::uint32_t>(i);
        if (size < coarseSize) {
            entries[beads++] = index;
        } else if (size < nettedSize) {
            // Coarse balls fill region 1 from its end, so the balls with nets can fill it from its start.
            ++coarse;
            // Each float enters one list at most and cap is at least the number of floats, so the
            // two ends of region 1 can't overlap. With cap 64 the first coarse ball goes to entry
            // 127 and the first netted ball to entry 64.
            entries[2 * cap - coarse] = index;
            ++middle;
        } else if (size < fullSize) {
            entries[cap + balls++] = index;
            ++middle;
        } else {
            entries[2 * cap + full++] = index;
        }
    }
    Lists lists;
    lists.buffer = buffer;
    lists.offsets = {0, static_cast<std::size_t>(cap) * 4, static_cast<std::size_t>(cap) * 8};
    lists.counts = {beads, middle, full};
    lists.netted = balls;
    // The nearest visible float sets the mesh level for all full floats: lod0 needs it to span
    // more than 400 pixels. With none visible, nearest stays infinite and the test is false.
    lists.lod0 = pixelsPerRadian * floatExtent / std::max(nearest, 0.0001f) > 400;
    lists_ = std::move(lists);
}

void DazirEchoFrameState::draw(Encoder& encoder, Pass pass, const DazirEchoGPU& gpu,
                               const DazirUniforms& uniforms, bool reducedMotion) const
{
    if (!lists_ || !floatBuffer_) {
        return;
    }
    const Lists& lists = *lists_;
    const auto& pipeline = floatPipeline(gpu, pass);
    encoder.setRenderPipelineState(pipeline);
    encoder.setCullMode(Encoder::CullMode::none);
    bindUniforms(encoder, uniforms);
    encoder.setVertexBuffer(floatBuffer_, 0, 2);
    const Float4 frame{glowLevel, reducedMotion ? 1.0f : 0.0f, 0, 0};
    encoder.setVertexBytes(&frame, sizeof frame, 4);
    // The pass block: (glass, night-light scale, list entries to skip, 0). A storage buffer binds only at
    // offsets the GPU aligns, so a list that starts between them (the coarse balls, which fill their region
    // from its end) binds at the aligned offset below it and its shader skips the entries in between.
    Float4 block{pass == Pass::glass ? 1.0f : 0.0f, 0, 0, 0};
    const auto writeBlock = [&] { encoder.setVertexBytes(&block, sizeof block, 5); };
    const auto bindList = [&](std::size_t offset) {
        const std::size_t aligned = offset / listAlignment * listAlignment;
        encoder.setVertexBuffer(lists.buffer, aligned, 3);
        // With a capacity of 64 and 3 coarse balls, the coarse list starts at byte 500; it binds
        // at 256 and 61 entries are skipped.
        block.z = static_cast<float>((offset - aligned) / 4);
        writeBlock();
    };
    writeBlock();
    const auto [beads, middle, full] = lists.counts;
    // Beads and balls appear only in the surface pass. The shadow and underwater passes draw just
    // the inner proxy of full floats, and the glass pass goes straight to the catalog mesh.
    if (pass != Pass::glass) {
        encoder.setVertexBuffer(gpu.proxyVertices, 0, 0);
        if (pass == Pass::surface && beads + middle >= 1) {
            encoder.setRenderPipelineState(gpu.beadPipeline);
            block.y = 0.21f;
            writeBlock();
            if (beads >= 1) {
                bindList(lists.offsets[0]);
                drawRange(encoder, gpu.proxyIndices, gpu.bead, beads);
            }
            block.y = 0.6f;
            writeBlock();
            if (lists.netted >= 1) {
                bindList(lists.offsets[1]);
                drawRange(encoder, gpu.proxyIndices, gpu.ball, lists.netted);
                drawRange(encoder, gpu.proxyIndices, gpu.net, lists.netted);
            }
            // The coarse list ends where region 2 begins, so its start is found by stepping back
            // from there.
            const std::uint32_t coarse = middle - lists.netted;
            if (coarse >= 1) {
                bindList(lists.offsets[2] - static_cast<std::size_t>(coarse) * 4);
                drawRange(encoder, gpu.proxyIndices, gpu.coarseBall, coarse);
            }
            // Full floats need this pass's own pipeline and a zero light scale, so both are put
            // back before the inner proxy is drawn.
            block.y = 0;
            writeBlock();
            encoder.setRenderPipelineState(pipeline);
        }
        if (full >= 1) {
            bindList(lists.offsets[2]);
            drawRange(encoder, gpu.proxyIndices, gpu.inner, full);
        }
        if (pass != Pass::surface) {
            return;
        }
    }
    const auto& levels = gpu.floatAsset.lods;
    const std::size_t level = lists.lod0 ? 0 : 1;
    // A float mesh that lacks the chosen level, or has no indices in it, is not drawn; no other
    // level takes its place.
    if (full < 1 || level >= levels.size() || levels[level].indexCount <= 0) {
        return;
    }
    encoder.setVertexBuffer(gpu.catalog->vertexBuffer, 0, 0);
    bindList(lists.offsets[2]);
    encoder.drawIndexedPrimitives(Encoder::PrimitiveType::triangle,
                                  static_cast<std::uint32_t>(levels[level].indexCount),
                                  Encoder::IndexType::uint32, gpu.catalog->indexBuffer,
                                  static_cast<std::size_t>(levels[level].indexOffset) * 4, full);
}

void DazirEchoFrameState::drawRope(Encoder& encoder, const DazirEchoGPU& gpu, const DazirUniforms& uniforms,
                                   float pixelsPerRadian) const
{
    if (!ropeBuffer_ || ropeVertexCount_ == 0) {
        return;
    }
    encoder.setRenderPipelineState(gpu.ropePipeline);
    encoder.setCullMode(Encoder::CullMode::none);
    encoder.setVertexBuffer(ropeBuffer_, 0, 0);
    bindUniforms(encoder, uniforms);
    const Float4 frame{glowLevel, 0, pixelsPerRadian, 0};
    encoder.setVertexBytes(&frame, sizeof frame, 2);
    const Float3 c = cameraInModel(uniforms);
    const float distance = kit::length(c);
    // The horizon is the angle from the point below the camera to the edge of the visible sphere:
    // at distance 2, acos(1/2) is 1.047, plus a margin of 0.02. At or below sea level it is pi,
    // which no chunk can fail.
    const float horizon = distance <= 1 ? echoPi : std::acos(std::min(1 / distance, 1.0f)) + 0.02f;
    const Float3 eye = distance > 0 ? c / distance : Float3{};
    std::optional<std::uint32_t> runStart;
    std::uint32_t runEnd = 0;
    const auto flush = [&] {
        if (runStart) {
            encoder.drawPrimitives(Encoder::PrimitiveType::triangle, *runStart, runEnd - *runStart);
            runStart.reset();
        }
    };
    for (const Chunk& chunk : ropeChunks_) {
        // The radius is an angle, but the straight distance between two points on the unit sphere
        // never exceeds the angle between them, so it also serves as slack for the planes.
        const bool visible =
            insidePlanes(planes_, chunk.centre, chunk.radius * 1.01f + 0.01f) &&
            std::acos(std::clamp(kit::dot(eye, chunk.centre), -1.0f, 1.0f)) <= horizon + chunk.radius;
        if (!visible) {
            flush();
            continue;
        }
        // Adjacent visible chunks merge into one draw call: [0, 384) and [384, 768) become 768
        // vertices from 0. A hidden chunk or a gap between ranges ends the run.
        if (runStart && runEnd != chunk.lower) {
            flush();
        }
        if (!runStart) {
            runStart = chunk.lower;
        }
        runEnd = chunk.upper;
    }
    // The last run has no hidden chunk after it to end it, so it is drawn here.
    flush();
}

void DazirEchoFrameState::drawBottle(Encoder& encoder, DazirCatalogGPU::Pass pass, const DazirEchoGPU& gpu,
                                     const DazirUniforms& uniforms, float time) const
{
    if (!scene_.bottle || gpu.bottle.lods.size() < 2) {
        return;
    }
    const kit::Float4x4 pose = CatalogMotion::pose(gpu.bottle, time, uniforms.life.w, uniforms.frame.z).model;
    encoder.setRenderPipelineState(gpu.catalog->pipeline(pass));
    encoder.setVertexBuffer(gpu.catalog->vertexBuffer, 0, 0);
    bindUniforms(encoder, uniforms);
    encoder.setCullMode(Encoder::CullMode::none);
    const Float3 centre = DazirMatrix::transformPoint(pose, gpu.bottle.center());
    const float d = kit::length(cameraInModel(uniforms) - centre);
    // Radius over distance approximates the bottle's angular size, and at or below detailAngle
    // level 1 is used. The floor on the distance avoids a division by zero.
    const std::size_t level =
        gpu.bottle.radius() / std::max(d, 0.001f) <= DazirCatalogGPU::detailAngle ? 1 : 0;
    const bool blended =
        pass == DazirCatalogGPU::Pass::transparent || pass == DazirCatalogGPU::Pass::underwaterGlass;
    const DazirCatalogGPU::Instance instance{pose, {time, 0, 1, blended ? 1.0f : 0.0f}};
    encoder.setVertexBytes(&instance, sizeof instance, 2);
    const CatalogAsset::LOD& lod = gpu.bottle.lods[level];
    encoder.drawIndexedPrimitives(Encoder::PrimitiveType::triangle,
                                  static_cast<std::uint32_t>(lod.indexCount), Encoder::IndexType::uint32,
                                  gpu.catalog->indexBuffer, static_cast<std::size_t>(lod.indexOffset) * 4);
}

} // namespace velmora
