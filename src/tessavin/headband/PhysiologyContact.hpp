#pragma once

#include <optional>
#include <string_view>

#include "kit/foundation/Json.hpp"

namespace tessavin {

// Electrode contact of one EEG channel.
enum class PhysiologyContact {
    good,
    fair,
    poor,
    unknown,
};

std::string_view toString(PhysiologyContact value);
std::optional<PhysiologyContact> parsePhysiologyContact(std::string_view text);
std::string_view label(PhysiologyContact value);

} // namespace tessavin

// Stored by its case name; any other text fails to decode.
template <>
struct kit::JsonCoding<tessavin::PhysiologyContact>
    : kit::JsonEnumCoding<tessavin::PhysiologyContact, &tessavin::parsePhysiologyContact,
                          static_cast<std::string_view (*)(tessavin::PhysiologyContact)>(
                              &tessavin::toString)> {
};
