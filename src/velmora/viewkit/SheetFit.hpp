#pragma once

namespace velmora {

/// The size at which a sheet is shown in the main window, and whether it must scroll sideways.
struct SheetFit {
    double width = 0;
    double height = 0;
    bool scrollsHorizontally = false;

    friend bool operator==(const SheetFit&, const SheetFit&) = default;
};

} // namespace velmora
