#pragma once

#include "kit/ui/View.hpp"
#include "velmora/tools/ShellToolsServices.hpp"

namespace velmora {

class AppModel;

/// The detail pages of the tools panel, each given what its host needs from the panel.
namespace ShellToolsPages {

kit::View atmosphere(AppModel& model);
kit::View life(AppModel& model, const ShellToolsServices& services);
kit::View catalog(AppModel& model, const ShellToolsServices& services);

} // namespace ShellToolsPages

} // namespace velmora
