#pragma once

#include <optional>
#include <string_view>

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

}  // namespace tessavin
