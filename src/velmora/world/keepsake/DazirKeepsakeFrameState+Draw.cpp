/*
 * Encodes the draws of the keepsakes, the bottle and the lights from state that was prepared
 * beforehand; the three methods are const and change none of it. Each returns before touching the
 * encoder if it has nothing to draw or lacks what it needs, and otherwise sets its own pipeline,
 * cull mode and uniforms, so they don't depend on one another's encoder state. Small records are
 * sent inline, with the uniforms at index 1 and the instance data or light list at index 2. Index
 * 0 holds the vertex buffer where there is one.
 */
#include "kit/gpu/Buffer.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "velmora/world/keepsake/DazirKeepsakeFrameState.hpp"
#include "velmora/world/keepsake/DazirKeepsakeGPU.hpp"
#include "velmora/world/keepsake/DazirKeepsakeModel.hpp"
#include "velmora/world/core/DazirMatrix.hpp"
#include "velmora/world/core/DazirUniforms.hpp"

#include <algorithm>

namespace velmora {

namespace {

using Encoder = kit::RenderCommandEncoder;

// These limits are checked at build time, so a structure that grows too large stops the build here
// and not a draw at run time.
static_assert(sizeof(DazirUniforms) <= Encoder::maxInlineBytes, "the uniforms go to the GPU inline");
static_assert(sizeof(DazirKeepsakeInstance) <= Encoder::maxInlineBytes, "an instance goes to the GPU inline");
static_assert(sizeof(DazirCatalogGPU::Instance) <= Encoder::maxInlineBytes,
              "the bottle goes to the GPU inline");
static_assert(DazirKeepsakeFrameState::lightCapacity * sizeof(DazirKeepsakeLight) <= Encoder::maxInlineBytes,
              "the whole light list goes to the GPU inline");

} // namespace

void DazirKeepsakeFrameState::draw(Encoder& encoder, Pass pass, const DazirKeepsakeGPU& gpu,
                                   const DazirUniforms& uniforms) const
{
    const auto& pipeline = pass == Pass::surface ? gpu.surfacePipeline() : gpu.shadowPipeline();
    // A pipeline that is not there means no drawing in this pass, not an error.
    if (drawCount_ < 1 || !pipeline) {
        return;
    }
    encoder.setRenderPipelineState(pipeline);
    encoder.setCullMode(Encoder::CullMode::none);
    encoder.setVertexBytes(&uniforms, sizeof uniforms, 1);
    // The shadow pass gets neither fragment uniforms nor a texture; only the surface pass binds
    // them.
    if (pass == Pass::surface) {
        encoder.setFragmentBytes(&uniforms, sizeof uniforms, 1);
    }
    for (std::size_t i = 0; i < drawCount_; ++i) {
        const DazirKeepsakeModel* model = drawModels_[i].get();
        // A missing model skips its place without closing the gap, because drawModels_ and
        // instances_ belong together by position.
        if (model == nullptr) {
            continue;
        }
        encoder.setVertexBuffer(model->vertices(), 0, 0);
        encoder.setVertexBytes(&instances_[i], sizeof instances_[i], 2);
        if (pass == Pass::surface) {
            // A model without a texture gets the white one. Without this, the texture of the model
            // drawn before it would stay bound at index 7.
            encoder.setFragmentTexture(model->texture() ? model->texture() : gpu.white(), 7);
        }
        encoder.drawIndexedPrimitives(Encoder::PrimitiveType::triangle,
                                      static_cast<std::uint32_t>(model->indexCount()),
                                      Encoder::IndexType::uint32, model->indices(), 0);
    }
}

void DazirKeepsakeFrameState::drawBottle(Encoder& encoder, DazirCatalogGPU::Pass pass,
                                         const DazirKeepsakeGPU& gpu, const DazirUniforms& uniforms,
                                         float time) const
{
    const CatalogAsset& bottle = gpu.bottle();
    // Two levels are required because the choice below may pick position 1.
    if (!bottlePose_ || !gpu.catalog() || bottle.lods.size() < 2) {
        return;
    }
    const DazirCatalogGPU& catalog = *gpu.catalog();
    encoder.setRenderPipelineState(catalog.pipeline(pass));
    encoder.setVertexBuffer(catalog.vertexBuffer, 0, 0);
    encoder.setVertexBytes(&uniforms, sizeof uniforms, 1);
    encoder.setFragmentBytes(&uniforms, sizeof uniforms, 1);
    encoder.setCullMode(Encoder::CullMode::none);
    // The camera is taken back through the inverse of the uniforms' model matrix, so that it lies
    // in the same space as the posed bottle and the distance between them means something.
    const kit::Float3 camera =
        DazirMatrix::transformPoint(DazirMatrix::inverse(uniforms.model), uniforms.camera.xyz());
    const kit::Float3 centre = DazirMatrix::transformPoint(*bottlePose_, bottle.center());
    // Radius over distance estimates how large the bottle appears: radius 0.02 at distance 2 gives
    // 0.01. The lower limit avoids a division by zero with the camera at the centre; the ratio
    // then gets large.
    const float ratio = bottle.radius() / std::max(kit::length(camera - centre), 0.001f);
    // A small ratio means a distant bottle, which takes level 1; a near one takes level 0.
    const std::size_t level = ratio <= DazirCatalogGPU::detailAngle ? 1 : 0;
    const bool blended =
        pass == DazirCatalogGPU::Pass::transparent || pass == DazirCatalogGPU::Pass::underwaterGlass;
    // The last component tells the catalog's program whether this is one of the two blended
    // passes, transparent or underwater glass; in other passes it is 0.
    const DazirCatalogGPU::Instance instance{*bottlePose_, {time, 0, 1, blended ? 1.0f : 0.0f}};
    encoder.setVertexBytes(&instance, sizeof instance, 2);
    const CatalogAsset::LOD& lod = bottle.lods[level];
    // The draw call takes its offset in bytes, while the level counts in 4-byte indices: an offset
    // of 300 becomes 1200.
    encoder.drawIndexedPrimitives(Encoder::PrimitiveType::triangle,
                                  static_cast<std::uint32_t>(lod.indexCount), Encoder::IndexType::uint32,
                                  catalog.indexBuffer, static_cast<std::size_t>(lod.indexOffset) * 4);
}

void DazirKeepsakeFrameState::drawLights(Encoder& encoder, const DazirKeepsakeGPU& gpu,
                                         const DazirUniforms& uniforms) const
{
    // With no lights or no pipeline the encoder is left as it was.
    if (lightCount_ < 1 || !gpu.lightPipeline()) {
        return;
    }
    encoder.setRenderPipelineState(gpu.lightPipeline());
    encoder.setCullMode(Encoder::CullMode::none);
    encoder.setVertexBytes(&uniforms, sizeof uniforms, 1);
    // The whole fixed list, unused records zero: the instance count decides what is drawn.
    encoder.setVertexBytes(lights_.data(), sizeof lights_, 2);
    // Six vertices, two triangles, for each light. No vertex buffer is bound here, so the program
    // has to work out the corners from the inline data and the vertex and instance numbers.
    encoder.drawPrimitives(Encoder::PrimitiveType::triangle, 0, 6, static_cast<std::uint32_t>(lightCount_));
}

} // namespace velmora
