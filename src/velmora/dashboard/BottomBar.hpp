#pragma once

#include "kit/ui/View.hpp"
#include "velmora/dashboard/BottomBarChrome.hpp"
#include "velmora/dashboard/DashboardContext.hpp"
#include "velmora/dashboard/DashboardInputs.hpp"

#include <string>

namespace velmora {

/// The strip along the window's lower edge: at its leading end the warning that the record is not
/// saved, the status line, the work line or a compact phase pill (the first that holds); at its
/// trailing end the camera controls.
struct BottomBar {
    DashboardContext context;
    DashboardInputs inputs;
    BottomBarChrome chrome;
    /// The focus-protection status line, shown while protection is on; the companion surfaces supply it.
    std::string protectionStatus{};

    enum class Leading { storageWarning, statusLine, workLine, compactPill, nothing };
    Leading leading() const;

    kit::View body() const;
    operator kit::View() const { return body(); }
    kit::View statusLine() const;
    kit::View workLine() const;
    /// The passed part of the current timed phase, from the engine's remaining seconds.
    double workProgress() const;

  private:
    kit::View storageWarning() const;
    kit::View compactPill() const;
    kit::View startAffordance() const;
    kit::View progressBar() const;
    bool isWorking() const;
};

} // namespace velmora
