#pragma once

#include "tessavin/world/WorldGrowthPresentation.hpp"
#include "tessavin/world/WorldGrowthScene.hpp"
#include "velmora/world/catalog/DazirCatalogGPU.hpp"
#include "velmora/world/growth/DazirGrowthInstance.hpp"
#include "velmora/world/growth/DazirGrowthPlacement.hpp"
#include "velmora/world/core/DazirUniforms.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace kit {
class RenderCommandEncoder;
}

namespace velmora {

class DazirGrowthGPU;

// One renderer's growth flora: the presentation advanced every frame, the plants and butterflies placed
// from it, and their draws in the shadow map and the scene pass. Used on the renderer's thread only.
class DazirGrowthFrameState {
  public:
    enum class Pass { surface, shadow };
    struct Drawn {
        int drawn = 0; // passed culling in the last scene pass
        int total = 0; // placed
        friend bool operator==(const Drawn&, const Drawn&) = default;
    };

    // Instance records travel inline; a draw's batch stays inside the encoder's inline limit.
    static constexpr std::size_t chunk = 51;
    static_assert(chunk * sizeof(DazirCatalogGPU::Instance) == 4080);
    static_assert(chunk * sizeof(DazirCatalogGPU::Instance) <= 4096);

    // The latest growth scene; none while focus growth is off or before the first scene.
    std::optional<tessavin::WorldGrowthScene> scene;

    void advance(float elapsed, bool reducedMotion);
    void draw(kit::RenderCommandEncoder& encoder, Pass pass, const DazirGrowthGPU& gpu,
              const DazirUniforms& uniforms, float time);

    const tessavin::WorldGrowthPresentation& presentation() const { return presentation_; }
    std::int64_t revision() const { return revision_; }
    const std::vector<DazirGrowthInstance>& instances() const { return instances_; }
    Drawn lastDrawn() const { return lastDrawn_; }

  private:
    void place(const DazirGrowthGPU& gpu, float time);

    tessavin::WorldGrowthPresentation presentation_;
    std::int64_t revision_ = 0;
    std::vector<DazirGrowthInstance> instances_;
    Drawn lastDrawn_;
    float preparedTime_ = std::numeric_limits<float>::quiet_NaN();
    // Resolved once per shared part: the placement kind of every manifest species.
    const DazirGrowthGPU* kindsFor_ = nullptr;
    std::vector<DazirGrowthPlacement::Kind> kinds_;
    DazirGrowthPlacement::Storage storage_;
    std::vector<std::vector<DazirCatalogGPU::Instance>> groups_; // key 2·mesh + level
};

} // namespace velmora
