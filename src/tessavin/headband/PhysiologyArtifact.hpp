#pragma once

#include <optional>
#include <string_view>

#include "kit/foundation/Json.hpp"

namespace tessavin {

// An artifact flag reported by the headband.
enum class PhysiologyArtifact {
    blink,
    jawClench,
    motion,
};

std::string_view toString(PhysiologyArtifact value);
std::optional<PhysiologyArtifact> parsePhysiologyArtifact(std::string_view text);

} // namespace tessavin

// Stored by its case name; any other text fails to decode.
template <>
struct kit::JsonCoding<tessavin::PhysiologyArtifact>
    : kit::JsonEnumCoding<tessavin::PhysiologyArtifact, &tessavin::parsePhysiologyArtifact,
                          static_cast<std::string_view (*)(tessavin::PhysiologyArtifact)>(
                              &tessavin::toString)> {
};
