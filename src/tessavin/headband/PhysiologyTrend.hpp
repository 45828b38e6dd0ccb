#pragma once

#include <optional>
#include <string_view>

#include "kit/foundation/Json.hpp"

namespace tessavin {

// A value relative to the wearer's own baseline.
enum class PhysiologyTrend {
    unknown,
    lower,
    similar,
    higher,
};

std::string_view toString(PhysiologyTrend value);
std::optional<PhysiologyTrend> parsePhysiologyTrend(std::string_view text);
std::string_view label(PhysiologyTrend value);

} // namespace tessavin

// Stored by its case name; any other text fails to decode.
template <>
struct kit::JsonCoding<tessavin::PhysiologyTrend>
    : kit::JsonEnumCoding<tessavin::PhysiologyTrend, &tessavin::parsePhysiologyTrend,
                          static_cast<std::string_view (*)(tessavin::PhysiologyTrend)>(&tessavin::toString)> {
};
