#pragma once

#include "kit/foundation/Clock.hpp"
#include "kit/foundation/Published.hpp"
#include "kit/notify/NotificationCenter.hpp"
#include "velmora/app/ReturnNotifications.hpp"
#include "velmora/protection/ReturnPendingRequests.hpp"

#include <memory>
#include <string>

namespace velmora {

/// The return notifications on the desktop's notification centre: the permission state, the one category
/// with its one action, the request handed over for each kind and the taps. It never decides when to
/// notify; the model calls it. Asynchronous answers hold it weakly and are checked against a generation
/// counter, so an answer to an overtaken request changes nothing.
class ReturnNotificationService final : public ReturnNotifications,
                                        public std::enable_shared_from_this<ReturnNotificationService> {
  public:
    static constexpr const char* categoryID = "VELMORA_SESSION_RETURN";
    static constexpr const char* actionID = "VELMORA_OPEN_CURRENT_TASK";
    static constexpr const char* prefix = "velmora.session.";

    static std::shared_ptr<ReturnNotificationService> make(std::shared_ptr<kit::NotificationCenter> center,
                                                           const kit::WallClock& clock);

    void restoreEnabledPreference(bool enabled, std::function<void()> done) override;
    void enableFromUserAction(std::function<void(PermissionAnswer)> done) override;
    void disable() override;
    void schedule(Kind kind, double after) override;
    void withdraw(Kind kind) override;
    void cancelPending(bool preservingDue) override;
    void cancelAll() override;
    /// Rebuilds the category and every request still in the future in the current language, firing at
    /// the moments they were given.
    void refreshLanguage();

    static std::string_view rawValue(Kind kind);
    const ReturnPendingRequests& requests() const { return requests_; }

    kit::Published<kit::NotificationAuthorization> authorizationStatus{
        kit::NotificationAuthorization::notDetermined,
        kit::Published<kit::NotificationAuthorization>::Notify::onlyOnChange};
    /// Brings the main window forward when the user opens a notification.
    std::function<void()> onOpenApp;

  private:
    ReturnNotificationService(std::shared_ptr<kit::NotificationCenter> center, const kit::WallClock& clock);
    void observe();
    void registerCategory();
    void cancel(Kind kind);
    void addCompleted(Kind kind, const std::string& identifier,
                      const kit::NotificationCenter::ErrorText& error);
    void respond(const kit::NotificationResponse& response);
    template <class Job> auto holdingWeakly(Job job);

    std::shared_ptr<kit::NotificationCenter> center_;
    const kit::WallClock& clock_;
    ReturnPendingRequests requests_;
    int generation_ = 0;
    kit::Subscription responses_;
    kit::Subscription language_;
};

} // namespace velmora
