#pragma once

#include <optional>
#include <string_view>

#include "kit/foundation/Json.hpp"

#include "tessavin/headband/PhysiologyQuality.hpp"

namespace tessavin {

// The main obstacle to interpreting EEG.
enum class PhysiologySignalBlocker {
    none,
    warmingUp,
    contact,
    sdkQuality,
    artifact,
    invalidSamples,
    streamGap,
    stale,
};

std::string_view toString(PhysiologySignalBlocker blocker);
std::optional<PhysiologySignalBlocker> parsePhysiologySignalBlocker(std::string_view text);
std::string_view label(PhysiologySignalBlocker blocker);

// Which obstacle a channel verdict stands for.
PhysiologySignalBlocker blockerFor(PhysiologyQuality quality);

} // namespace tessavin

// Stored by its case name; any other text fails to decode.
template <>
struct kit::JsonCoding<tessavin::PhysiologySignalBlocker>
    : kit::JsonEnumCoding<tessavin::PhysiologySignalBlocker, &tessavin::parsePhysiologySignalBlocker,
                          static_cast<std::string_view (*)(tessavin::PhysiologySignalBlocker)>(
                              &tessavin::toString)> {
};
