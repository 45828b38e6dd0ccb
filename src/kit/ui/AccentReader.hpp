#pragma once

#include "kit/ui/View.hpp"

#include <functional>

namespace kit {

// A view drawn in the accent its environment sets (`View::tint`), built when
// the environment is known: the look of the controls that use the accent.
View AccentReader(std::function<View(Color accent)> content);

} // namespace kit
