#pragma once

#include "tessavin/ecosystem/WorldEcosystemInstance.hpp"
#include "tessavin/ecosystem/WorldSettlement.hpp"
#include "velmora/world/core/DazirUniforms.hpp"
#include "velmora/values/WorldCatalogSettings.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// Everything that decides what a frame looks like, kept for the last drawn frame: a surface that draws only
// on change skips a frame whose signature matches. The lists are assigned into kept storage, so forming a
// signature for a steady scene allocates nothing once warm.
struct DazirStillFrameSignature {
    static constexpr std::size_t uniformFloats = sizeof(DazirUniforms) / sizeof(float);

    std::array<float, uniformFloats> uniforms{};
    std::array<double, 2> size{};
    WorldCatalogSettings catalog;
    std::optional<double> presentationTime;
    std::vector<tessavin::WorldEcosystemInstance> instances;
    std::vector<tessavin::WorldSettlement> settlements;
    std::optional<std::string> volcano;
    std::array<float, 2> echo{}; // echo and keepsake revisions, the bottle's glow level
    std::int64_t growth = 0;

    void setUniforms(const DazirUniforms& block);
    // True only when `other` exists and every field agrees; uniform floats agree within a relative
    // 0.00001 (absolute below magnitude 1), a NaN only with a NaN.
    bool matches(const std::optional<DazirStillFrameSignature>& other) const;
    static bool floatsAgree(float a, float b);
};

static_assert(DazirStillFrameSignature::uniformFloats == 144);

} // namespace velmora
