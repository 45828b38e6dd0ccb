#pragma once

#include "kit/desktop/DesktopBackend.hpp"

#include <memory>

namespace kit {

// The real backend: a Qt application with top-level Qt windows, Qt timers and
// the screens Qt reports. Makes the QApplication; call once, first.
std::unique_ptr<DesktopBackend> makeQtDesktopBackend(int& argc, char** argv);

} // namespace kit
