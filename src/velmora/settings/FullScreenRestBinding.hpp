#pragma once

#include "kit/ui/Binding.hpp"

#include <memory>

namespace velmora {

class AppModel;
struct FocusProtectionRules;

/// The one switch "rest full screen when the work time is up", shown alike in the daily-rhythm and the
/// rest sections over two fields of the protection rules: it reads on when either field is on (rules
/// stored before the first field existed carry only the second); turning it on sets the first field,
/// turning it off clears the first and then the second, each a separate change of the published rules.
namespace FullScreenRestBinding {

bool isOn(const FocusProtectionRules& rules);
kit::Binding<bool> make(const std::shared_ptr<AppModel>& model);

} // namespace FullScreenRestBinding
} // namespace velmora
