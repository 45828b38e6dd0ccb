#pragma once

#include "kit/desktop/services/SystemEventSource.hpp"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace kit {

/// The D-Bus listener behind makeQtSystemEvents(): it turns logind's and the screen saver's signals into
/// SystemEvents and holds logind's sleep delay between wakes.
class DBusSystemEvents final : public QObject, public SystemEventSource {
    Q_OBJECT

  public:
    DBusSystemEvents(QDBusConnection systemBus, QDBusConnection sessionBus);
    ~DBusSystemEvents() override;

    void sleepPreparationFinished() override;
    /// Whether a sleep delay is held now (tests read it).
    bool holdsSleepDelay() const { return inhibitor_ >= 0; }

  private Q_SLOTS:
    void prepareForSleep(bool start);
    void sessionLocked();
    void sessionUnlocked();
    void sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                  const QStringList& invalidated);
    void screenSaverActiveChanged(bool active);

  private:
    void takeSleepDelay();
    void releaseSleepDelay();
    QString sessionPath();

    QDBusConnection system_;
    QDBusConnection session_;
    int inhibitor_ = -1;
    bool sessionActive_ = true;
};

} // namespace kit
