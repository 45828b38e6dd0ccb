#pragma once

#include "kit/ui/Binding.hpp"
#include "kit/ui/View.hpp"

#include <vector>

namespace velmora {

/// The row of short try lengths (1 and 3 minutes) beside the regular round lengths: the label "试玩"
/// and a chip for each try length that is not already a regular one. A chip sets the host's minutes.
struct TryDurationChips {
    kit::Binding<double> minutes;
    std::vector<double> regular;

    /// The try lengths shown: 1 and 3, leaving out those `regular` holds exactly.
    std::vector<double> tryLengths() const;
    kit::View body() const;
    operator kit::View() const { return body(); }

  private:
    kit::View chip(double length) const;
};

} // namespace velmora
