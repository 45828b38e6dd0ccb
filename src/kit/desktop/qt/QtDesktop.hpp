#pragma once

#include "kit/desktop/DesktopBackend.hpp"

#include <memory>

namespace kit {

// The real backend: a Qt application with top-level Qt windows, Qt timers and
// the screens Qt reports. Makes the QApplication unless one runs already
// (`startQtWidgetApplication`); make it before anything else uses Qt.
std::unique_ptr<DesktopBackend> makeQtDesktopBackend(int& argc, char** argv);

// Starts the process's widget application for good (tests that make and drop
// several Qt backends, and text shaping before the first window).
void startQtWidgetApplication();

} // namespace kit
