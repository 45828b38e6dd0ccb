#pragma once

#include "kit/ui/Button.hpp"

namespace velmora {

// The one button style of the kit, quiet or prominent. The caller's label and
// action stay the caller's; the style sees pressed and enabled.
struct DazirButtonStyle {
    bool prominent = false;
    kit::View makeBody(const kit::ButtonConfiguration& configuration) const;
    operator kit::ButtonStyle() const
    {
        const DazirButtonStyle self = *this;
        return [self](const kit::ButtonConfiguration& c) { return self.makeBody(c); };
    }
};

} // namespace velmora
