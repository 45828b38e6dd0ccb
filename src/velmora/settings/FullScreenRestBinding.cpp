/*
 * Presents two fields of the protection rules as one switch.
 */
#include "velmora/settings/FullScreenRestBinding.hpp"

#include "velmora/app/AppModel.hpp"

namespace velmora::FullScreenRestBinding {

bool isOn(const FocusProtectionRules& rules)
{
    return rules.automaticFullScreenRest || rules.coverAllScreensDuringRest;
}

// The rules are copied, changed and assigned back whole. Switching off with both fields set
// publishes (false, true) and then (false, false); the second read picks up whatever the first
// assignment left in the model.
kit::Binding<bool> make(const std::shared_ptr<AppModel>& model)
{
    return {[model] { return isOn(model->protectionRules.get()); },
            [model](bool on) {
                FocusProtectionRules rules = model->protectionRules.get();
                rules.automaticFullScreenRest = on;
                model->protectionRules = rules;
                if (on)
                    return;
                rules = model->protectionRules.get();
                rules.coverAllScreensDuringRest = false;
                model->protectionRules = rules;
            }};
}

} // namespace velmora::FullScreenRestBinding
