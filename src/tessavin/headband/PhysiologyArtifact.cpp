#include "tessavin/headband/PhysiologyArtifact.hpp"

#include <array>

namespace tessavin {
namespace {

struct Entry {
    PhysiologyArtifact value;
    std::string_view name;
};

constexpr std::array<Entry, 3> entries{{
    {PhysiologyArtifact::blink, "blink"},
    {PhysiologyArtifact::jawClench, "jawClench"},
    {PhysiologyArtifact::motion, "motion"},
}};

} // namespace

std::string_view toString(PhysiologyArtifact value)
{
    return entries[static_cast<std::size_t>(value)].name;
}

std::optional<PhysiologyArtifact> parsePhysiologyArtifact(std::string_view text)
{
    for (const auto& entry : entries) {
        if (entry.name == text)
            return entry.value;
    }
    return std::nullopt;
}

} // namespace tessavin
