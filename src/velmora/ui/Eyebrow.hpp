#pragma once

#include "kit/ui/View.hpp"

namespace velmora {

/// The small caption look above a panel's headline: system font 11 of medium weight, letter tracking
/// 1.3, in the muted colour. Used as `text.modifier(eyebrow)`.
kit::View eyebrow(kit::View content);

} // namespace velmora
