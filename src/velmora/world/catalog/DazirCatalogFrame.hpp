#pragma once

#include "kit/simd/Simd.hpp"
#include "tessavin/ecosystem/WorldEcosystemState.hpp"
#include "velmora/world/catalog/DazirCatalogGPU.hpp"
#include "velmora/world/catalog/DazirEncounterVisibility.hpp"
#include "velmora/world/core/DazirUniforms.hpp"
#include "velmora/world/core/DazirVertex.hpp"
#include "velmora/values/WorldCatalogSettings.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace velmora {

// The catalog's share of one renderer's frame: which ecosystem visitors may be drawn (admitted only while
// unseen), how far each settled species has faded in, and the locally driven glow, motion and pulse. One per
// renderer, advanced once per encoded frame on the renderer's thread.
class DazirCatalogFrame {
  public:
    // What the renderer hands over each frame.
    struct Inputs {
        const WorldCatalogSettings* settings = nullptr;           // the stored settings
        const tessavin::WorldEcosystemState* ecosystem = nullptr; // none before the first push
        double ecosystemReceivedAt = 0;                           // renderer clock, seconds
        double time = 0;                                          // renderer clock, seconds
        bool preview = false;                                     // the world input is a preview
        bool reducedMotion = false;
        float catalogTime = 0;
        const DazirCatalogGPU* catalog = nullptr;
    };

    static constexpr double lateArrivalCap = 1.25;
    static constexpr double settleSeconds = 90;
    static constexpr std::size_t maximumEmitters = 48;

    // The frame's settings; the reference stays valid until the next call.
    const WorldCatalogSettings& prepare(const Inputs& inputs, const DazirUniforms& uniforms);

    // The state's presentation time plus the time since it arrived, at most 1.25 s, nothing when paused or
    // previewing.
    static double worldClock(double presentationTime, double time, double receivedAt, bool paused,
                             bool preview);
    // 0 … 1 with a smooth start and end over 90 s; 1 at once under reduced motion or without a finite clock.
    static float settledWeight(double worldClock, double settledAt, bool reducedMotion);
    // Whether one sample's visitor may be on screen this frame.
    static bool mayBeVisible(const tessavin::WorldInstanceSample& sample,
                             const WorldCatalogSettings& settings, const DazirUniforms& uniforms,
                             float catalogTime, const DazirCatalogGPU* catalog);

    // The wake anchors of the world mesh's travelling objects: (count, 0, 0, 0), then (anchor, kind) of at
    // most 48 objects in ascending order of their anchor's text key.
    static std::vector<kit::Float4> makeMotionEmitters(std::span<const DazirVertex> vertices);

    DazirEncounterVisibility encounterVisibility;
    DazirEncounterVisibility::Snapshot lastEncounterSnapshot;
    std::optional<double> telemetryWorldClock;

  private:
    WorldCatalogSettings frameSettings_;
};

} // namespace velmora
