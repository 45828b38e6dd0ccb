#pragma once

#include "kit/ui/View.hpp"

#include <string>

namespace kit {

// A run of text in the environment's font, colour and paragraph settings. The
// text is shown as given: callers translate first.
View Text(std::string text);

} // namespace kit
