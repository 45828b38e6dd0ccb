#pragma once

#include "kit/ui/Binding.hpp"

#include <memory>
#include <string>

namespace velmora {

class AppModel;

// The model's stored rest activity as a binding for the chooser; reads empty once the model is gone.
kit::Binding<std::string> recoveryChoiceBinding(const std::shared_ptr<AppModel>& model);

} // namespace velmora
