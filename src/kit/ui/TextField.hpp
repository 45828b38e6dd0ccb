#pragma once

#include "kit/ui/Binding.hpp"
#include "kit/ui/View.hpp"

#include <string>

namespace kit {

// An editable text bound to a caller's value. A horizontal field stays on one
// line; a vertical one wraps and grows within the environment's line limits.
// It draws no chrome of its own (the plain field style).
View TextField(std::string placeholder, Binding<std::string> text, Axis axis = Axis::horizontal);

// Text that cannot be edited but can be selected and copied: a click places the caret, a drag, a double
// or triple click or Ctrl+A select, and Ctrl+C copies the selection. It wraps within the width offered
// and is listed as text; the caret is never drawn.
View SelectableText(std::string text);

} // namespace kit
