#pragma once

#include "tessavin/ecosystem/WorldSettlementCause.hpp"
#include "velmora/ui/DazirHue.hpp"

#include <string>

namespace velmora {

/// How the life page shows why a species settled: a glyph, its hue and a localised title.
namespace SettlementCausePresentation {

const char* glyph(tessavin::WorldSettlementCause cause);
DazirHue glyphHue(tessavin::WorldSettlementCause cause);
std::string glyphTitle(tessavin::WorldSettlementCause cause);

} // namespace SettlementCausePresentation

} // namespace velmora
