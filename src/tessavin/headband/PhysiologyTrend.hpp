#pragma once

#include <optional>
#include <string_view>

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

}  // namespace tessavin
