#include "velmora/world/planet/VolcanoPipelines.hpp"

#include "velmora/world/core/DazirRenderPipeline.hpp"

namespace velmora {

VolcanoPipelines::VolcanoPipelines(kit::Device& device, const kit::ShaderLibrary& library,
                                   std::uint32_t samples)
{
    using P = DazirRenderPipeline;
    const auto scene = kit::PixelFormat::rgba16Float;
    const auto depth = kit::PixelFormat::depth32Float;
    // With several samples the pool's soft edge is resolved against the terrain by coverage; a single-sample
    // scene blends it instead.
    const auto solidColour = samples >= 2 ? P::opaque(scene) : P::alphaBlended(scene);
    P solidPipeline{"volcanoVertex", "volcanoFragment", {solidColour, P::opaque(scene)}, depth, samples};
    solidPipeline.alphaToCoverage = samples >= 2;
    solid = solidPipeline.make(device, library);
    smoke = P{"volcanoSmokeVertex",
              "volcanoSmokeFragment",
              {P::premultiplied(scene), P::masked(P::opaque(scene))},
              depth,
              samples}
                .make(device, library);
}

} // namespace velmora
