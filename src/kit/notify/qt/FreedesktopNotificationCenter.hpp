#pragma once

#include "kit/notify/NotificationCenter.hpp"
#include "kit/notify/PendingNotifications.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QDBusServiceWatcher;

namespace kit {

class UptimeClock;

/// Notifications through the desktop's org.freedesktop.Notifications service. The service shows at once
/// and keeps no schedule, so the waiting requests and their timer are ours; shown ones are remembered by
/// the id the service gave them, for withdrawing (CloseNotification), for a later request of the same tag
/// to take their place (replaces_id) and for matching the user's answers. A notification withdrawn while
/// the service has not yet answered with its id is closed as soon as the id comes. Signals count only
/// when they come from the service that showed that id, and the ids of a service that ended are forgotten.
/// Notifications of an earlier run cannot be listed.
class FreedesktopNotificationCenter final : public QObject, public NotificationCenter {
    Q_OBJECT

  public:
    // `desktopEntry` (the desktop entry's ID without ".desktop") goes with every notification as its
    // "desktop-entry" hint and, as the icon theme's name of the application's icon, as its icon: the
    // service shows the application by them.
    FreedesktopNotificationCenter(QDBusConnection bus, const UptimeClock& clock, QString applicationName,
                                  QString desktopEntry = {});
    ~FreedesktopNotificationCenter() override;

    void authorization(std::function<void(NotificationAuthorization)> done) override;
    void requestAuthorization(std::function<void(bool, ErrorText)> done) override;
    void setCategory(NotificationCategory category) override;
    void add(NotificationRequest request, std::function<void(ErrorText)> done) override;
    void removePending(const std::vector<std::string>& identifiers) override;
    void pendingIdentifiers(std::function<void(std::vector<std::string>)> done) override;
    void removeDelivered(const std::vector<std::string>& identifiers) override;
    void deliveredIdentifiers(std::function<void(std::vector<std::string>)> done) override;

  private Q_SLOTS:
    void actionInvoked(uint id, const QString& action, const QDBusMessage& message);
    void notificationClosed(uint id, uint reason, const QDBusMessage& message);

  private:
    struct Shown {
        std::string identifier;
        std::string tag;
        QString sender; ///< the unique bus name of the service that showed it
    };
    /// A notification handed to the service whose id has not come back yet.
    struct Showing {
        std::string identifier;
        std::string tag;
        bool withdrawn = false; ///< closed as soon as its id comes
        /// The shown one of the same tag whose place it takes; ours again if the service refuses, or
        /// closed then when it was withdrawn meanwhile.
        std::optional<std::pair<uint, Shown>> replacing;
        bool replacingWithdrawn = false;
    };

    void serverInformation(std::function<void(ErrorText)> done);
    void later(std::function<void()> answer);
    void rearmTimer();
    void showDue();
    void show(const NotificationRequest& request);
    void answered(const std::string& identifier, QDBusPendingCallWatcher& call);
    void forgetShownBy(const QString& owner);
    void close(uint id);
    QStringList actionsFor(const NotificationRequest& request) const;
    const Shown* shownBy(uint id, const QDBusMessage& message) const;

    QDBusConnection bus_;
    const UptimeClock& clock_;
    QString applicationName_;
    QString desktopEntry_;
    std::optional<NotificationCategory> category_;
    PendingNotifications pending_;
    std::map<uint, Shown> shown_;
    std::vector<Showing> showing_;
    std::unique_ptr<QDBusServiceWatcher> owners_;
    QTimer timer_;
};

} // namespace kit
