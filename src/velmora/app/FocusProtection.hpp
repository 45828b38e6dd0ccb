#pragma once

#include "velmora/app/FocusProtectionRules.hpp"

namespace velmora {

/// What the model asks of focus protection at launch and when the application ends. This base is the
/// inert stand-in until the companion subsystem exists.
class FocusProtection {
  public:
    virtual ~FocusProtection() = default;

    virtual void configure(const FocusProtectionRules& /*rules*/) {}
    virtual void stop() {}
};

} // namespace velmora
