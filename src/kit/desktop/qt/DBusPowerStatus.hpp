#pragma once

#include "kit/desktop/PowerStatus.hpp"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace kit {

// The machine's power and presence from desktop services over D-Bus: UPower's OnBattery and
// power-profiles-daemon's ActiveProfile (under either of its bus names) on the system bus, Mutter's
// PowerSaveMode and IdleMonitor on the session bus. Each service that is missing keeps its default. Linux
// reports no thermal pressure to applications, so none is read here.
class DBusPowerStatus final : public QObject, public PowerStatus {
    Q_OBJECT

  public:
    DBusPowerStatus(QDBusConnection systemBus, QDBusConnection sessionBus);

    bool onBattery() const override { return onBattery_; }
    bool lowPowerMode() const override { return lowPowerMode_; }
    bool displaysAsleep() const override { return displaysAsleep_; }
    std::optional<double> idleSeconds() const override;

  private Q_SLOTS:
    void upowerChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void profilesChanged(const QString& interface, const QVariantMap& changed,
                         const QStringList& invalidated);
    void displayConfigChanged(const QString& interface, const QVariantMap& changed,
                              const QStringList& invalidated);

  private:
    void readAll();
    void announce();

    QDBusConnection system_;
    QDBusConnection session_;
    bool onBattery_ = false;
    bool lowPowerMode_ = false;
    bool displaysAsleep_ = false;
};

// The real desktop's buses.
std::unique_ptr<PowerStatus> makeDBusPowerStatus();

} // namespace kit
