#pragma once

#include "velmora/app/FocusProtectionPhase.hpp"
#include "velmora/app/FocusProtectionRules.hpp"
#include "velmora/app/ProtectionPresentationValues.hpp"
#include "velmora/app/RestGuidance.hpp"
#include "kit/foundation/Published.hpp"

#include <functional>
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

    /// The rest panels are up and the first one can be seen; the model mirrors it into its rest world.
    kit::Published<bool> isShowingRest{false, kit::Published<bool>::Notify::onlyOnChange};

    // What the panels' controls ask of the model, which sets these at launch.
    std::function<void()> onEmergencyExit;
    std::function<void()> onReturnToTask;
    std::function<void()> onPostponeRest;
    std::function<void(const std::string&)> onSaveNextStep;
};

} // namespace velmora
