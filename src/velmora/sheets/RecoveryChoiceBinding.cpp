/*
 * Wraps the model's recoveryChoice in a getter and a setter that each lock a weak pointer, so a
 * write after the model is gone is dropped.
 */
#include "velmora/sheets/RecoveryChoiceBinding.hpp"

#include "velmora/app/AppModel.hpp"

namespace velmora {

kit::Binding<std::string> recoveryChoiceBinding(const std::shared_ptr<AppModel>& model)
{
    std::weak_ptr<AppModel> weak = model;
    return {[weak] {
                auto m = weak.lock();
                return m ? m->recoveryChoice.get() : std::string();
            },
            [weak](std::string id) {
                if (auto m = weak.lock())
                    m->recoveryChoice = std::move(id);
            }};
}

} // namespace velmora
