/*
 * Makes a self-contained set of inputs in which each binding has its own storage, so changing one
 * flag leaves the others alone.
 */
#include "velmora/dashboard/DashboardInputs.hpp"

#include <memory>

namespace velmora {

DashboardInputs DashboardInputs::boxed()
{
    auto flag = [] { return kit::Binding<bool>::box(std::make_shared<bool>(false)); };
    DashboardInputs made;
    made.taskDraft = kit::Binding<std::string>::box(std::make_shared<std::string>());
    made.resetStep = kit::Binding<int>::box(std::make_shared<int>(0));
    made.showStorageAlert = flag();
    made.showCameraHelp = flag();
    made.cameraOverviewToken = kit::Binding<std::int64_t>::box(std::make_shared<std::int64_t>(0));
    made.expanded = flag();
    made.toolsOpen = flag();
    made.cameraPinned = flag();
    made.shellFocused = flag();
    // Captures a copy of the binding, since made is a local; the copy writes to the same box.
    made.expandPanel = [expanded = made.expanded] { expanded.set(true); };
    return made;
}

} // namespace velmora
