#pragma once

#include "kit/ui/Image.hpp"
#include "kit/ui/View.hpp"

#include <memory>
#include <string>

namespace kit {

// A system symbol by name, sized by the environment's font (one point size on a
// side) and drawn in its weight and foreground. An unknown name is reported and shows
// a crossed placeholder box.
View SymbolImage(std::string name);
// A bitmap at its own size in points.
View ImageView(std::shared_ptr<const Image> image);

} // namespace kit
