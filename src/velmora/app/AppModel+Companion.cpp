#include "velmora/app/AppModel.hpp"

namespace velmora {

void AppModel::enableNotifications()
{
    using Answer = ReturnNotifications::PermissionAnswer;
    subsystems_.notifications->enableFromUserAction([weak = weakSelf()](Answer answer) {
        auto model = weak.lock();
        // An overtaken request says nothing about what the user wants now: storing its "no" would turn
        // notifications off at the next launch while they are on in this one.
        if (!model || answer == Answer::superseded) {
            return;
        }
        model->defaults_->setBool("returnNotifications", answer == Answer::granted);
        model->syncCompanion(true);
    });
}

void AppModel::disableNotifications()
{
    defaults_->setBool("returnNotifications", false);
    subsystems_.notifications->disable();
    notificationsEnabled = false;
    notificationStatus = "通知未开启";
}

void AppModel::saveProtectionRules()
{
    protectionRules = protectionRules.get().normalized();
    defaults_->setData("protectionRules", protectionRules.get().encode());
    subsystems_.protection->configure(protectionRules);
    syncCompanion(true);
}

} // namespace velmora
