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
    virtual void stop() {}
    /// Every second and after every change: the phase, the protected stretch's scope ("work:…", "rest:…")
    /// and what the panels show; then always setRestPresentation.
    virtual void update(FocusProtectionPhase /*phase*/, const std::optional<std::string>& /*scope*/,
                        const ProtectionPresentationValues& /*values*/)
    {
    }
    virtual void setRestPresentation(RestGuidance /*guidance*/, const std::string& /*choice*/,
                                     bool /*showsTimer*/)
    {
    }
    /// Brings back the application that was in front when the rest panels opened (after a postponed rest).
    virtual void returnToApplicationBeforeRest() {}
};

} // namespace velmora
