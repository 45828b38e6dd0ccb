/*
 * Converts artifact flags to their stored names and back through one table, so both directions
 * agree.
 */
#include "tessavin/headband/PhysiologyArtifact.hpp"

#include <array>

namespace tessavin {
namespace {

struct ArtifactEntry {
    PhysiologyArtifact value;
    std::string_view name;
};

// Rows must follow the enum's declaration order: toString uses the enumerator's number as the
// index, while parsing compares exact, case-sensitive names.
constexpr std::array<ArtifactEntry, 3> artifactEntries{{
    {PhysiologyArtifact::blink, "blink"},
    {PhysiologyArtifact::jawClench, "jawClench"},
    {PhysiologyArtifact::motion, "motion"},
}};

} // namespace

std::string_view toString(PhysiologyArtifact value)
{
    return artifactEntries[static_cast<std::size_t>(value)].name;
}

std::optional<PhysiologyArtifact> parsePhysiologyArtifact(std::string_view text)
{
    for (const auto& entry : artifactEntries) {
        if (entry.name == text)
            return entry.value;
    }
    return std::nullopt;
}

} // namespace tessavin
