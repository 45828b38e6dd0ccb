#pragma once

#include <optional>
#include <string_view>

namespace tessavin {

// An artifact flag reported by the headband.
enum class PhysiologyArtifact {
    blink,
    jawClench,
    motion,
};

std::string_view toString(PhysiologyArtifact value);
std::optional<PhysiologyArtifact> parsePhysiologyArtifact(std::string_view text);

}  // namespace tessavin
