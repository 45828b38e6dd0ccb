#pragma once

#include "velmora/app/FocusProtectionPhase.hpp"
#include "velmora/app/FocusProtectionRules.hpp"
#include "velmora/app/ProtectionPresentationValues.hpp"
#include "velmora/app/RestGuidance.hpp"

#include <optional>
#include <string>

namespace velmora {

/// What the model asks of focus protection. This base is the inert stand-in until the companion
/// subsystem exists.
class FocusProtection {
  public:
    virtual ~FocusProtection() = default;

    virtual void configure(const FocusProtectionRules& /*rules*/) {}
    /// Every second and after every change: the phase and the stretch to guard, and what the panels show.
    /// Protection decides itself whether the stretch changed, what survives of a bypass and when to
    /// reconcile.
    virtual void update(FocusProtectionPhase /*phase*/, const std::optional<std::string>& /*scope*/,
                        const ProtectionPresentationValues& /*values*/)
    {
    }
    /// Always right after `update`: the rest guidance, the chosen rest activity and the timer switch.
    virtual void setRestPresentation(RestGuidance /*guidance*/, const std::string& /*choice*/,
                                     bool /*showsTimer*/)
    {
    }
    virtual void stop() {}
};

} // namespace velmora
