#include "velmora/world/frame/DazirStillFrameSignature.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmora {

void DazirStillFrameSignature::setUniforms(const DazirUniforms& block)
{
    std::memcpy(uniforms.data(), &block, sizeof block);
}

bool DazirStillFrameSignature::floatsAgree(float a, float b)
{
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b);
    }
    // Equal values agree outright, so a lane that is infinite in both frames is not a change.
    if (a == b) {
        return true;
    }
    if (std::isinf(a) || std::isinf(b)) {
        return false;
    }
    const float larger = std::max(std::abs(a), std::abs(b));
    const float tolerance = larger < 1 ? 0.00001f : 0.00001f * larger;
    return std::abs(a - b) <= tolerance;
}

bool DazirStillFrameSignature::matches(const std::optional<DazirStillFrameSignature>& other) const
{
    if (!other) {
        return false;
    }
    const DazirStillFrameSignature& o = *other;
    if (size != o.size || !(catalog == o.catalog) || presentationTime != o.presentationTime ||
        instances != o.instances || settlements != o.settlements || volcano != o.volcano || echo != o.echo ||
        growth != o.growth) {
        return false;
    }
    return std::equal(uniforms.begin(), uniforms.end(), o.uniforms.begin(), floatsAgree);
}

} // namespace velmora
