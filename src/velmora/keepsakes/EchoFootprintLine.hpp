#pragma once

#include "kit/ui/View.hpp"
#include "tessavin/records/SessionSnapshot.hpp"

#include <optional>

namespace velmora {

/// In the footprints sheet's momentum card: how many floats the bay holds and since when. Nothing
/// without a float.
struct EchoFootprintLine {
    tessavin::SessionSnapshot snapshot;

    /// None without a float, so its host leaves no gap.
    std::optional<kit::View> content() const;
    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
