#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "kit/foundation/Json.hpp"

namespace tessavin {

// The measurement situation; each has its own baseline.
enum class PhysiologyContext {
    eyesOpenWork,
    eyesClosedRecovery,
};

inline constexpr std::array<PhysiologyContext, 2> allPhysiologyContexts{
    PhysiologyContext::eyesOpenWork, PhysiologyContext::eyesClosedRecovery};

// The identifier of a context is its raw value.
std::string_view toString(PhysiologyContext value);
std::optional<PhysiologyContext> parsePhysiologyContext(std::string_view text);
std::string_view label(PhysiologyContext value);

} // namespace tessavin

// Stored by its case name; any other text fails to decode.
template <>
struct kit::JsonCoding<tessavin::PhysiologyContext>
    : kit::JsonEnumCoding<tessavin::PhysiologyContext, &tessavin::parsePhysiologyContext,
                          static_cast<std::string_view (*)(tessavin::PhysiologyContext)>(
                              &tessavin::toString)> {
};
