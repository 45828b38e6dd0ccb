/*
 * Mirrors the desktop's power state in three flags, so the getters answer without a bus call. The
 * constructor subscribes to property changes and then reads the present values; from then on each
 * relevant signal updates one flag and announces it. Idle time grows by itself and sends no such
 * signal, so it is asked for afresh on every call. Blocking calls share one short timeout.
 */
#include "kit/desktop/qt/DBusPowerStatus.hpp"

#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>

#include <array>

namespace kit {
namespace {

constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";
// A missing service answers at once; a hung one must not hold the main thread for long.
constexpr int callTimeoutMs = 300;

// Address of a D-Bus object and the interface of interest on it. For properties that interface
// travels as an argument, since the call itself goes to propertiesInterface.
struct Endpoint {
    const char* service;
    const char* path;
    const char* interface;
};

constexpr Endpoint upower{"org.freedesktop.UPower", "/org/freedesktop/UPower", "org.freedesktop.UPower"};
// power-profiles-daemon moved from its old name; both are still found in the wild.
constexpr std::array<Endpoint, 2> powerProfiles{{
    {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles",
     "org.freedesktop.UPower.PowerProfiles"},
    {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles"},
}};
constexpr Endpoint displayConfig{"org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                                 "org.gnome.Mutter.DisplayConfig"};
constexpr Endpoint idleMonitor{"org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                               "org.gnome.Mutter.IdleMonitor"};

// Blocks for at most callTimeoutMs. A closed bus, an error reply and a timeout all give nullopt,
// which leaves the choice of a default to the caller.
std::optional<QVariant> readProperty(const QDBusConnection& bus, const Endpoint& at, const char* name)
{
    if (!bus.isConnected()) {
        return std::nullopt;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(at.service, at.path, propertiesInterface, "Get");
    call << QString::fromLatin1(at.interface) << QString::fromLatin1(name);
    QDBusReply<QDBusVariant> reply = bus.call(call, QDBus::Block, callTimeoutMs);
    if (!reply.isValid()) {
        return std::nullopt;
    }
    return reply.value().variant();
}

// The slot is a SLOT() string, so its parameters must match the signal's: a string, a map and a
// string list. A closed bus is passed over.
void listen(QDBusConnection& bus, const Endpoint& at, QObject* receiver, const char* slot)
{
    if (bus.isConnected()) {
        bus.connect(at.service, at.path, propertiesInterface, "PropertiesChanged", receiver, slot);
    }
}

// Every other profile, and a value that does not convert to a string, counts as not saving power.
bool isPowerSaver(const QVariant& profile)
{
    return profile.toString() == QLatin1String("power-saver");
}

// Mutter's PowerSaveMode: 0 on, 1 standby, 2 suspend, 3 off, -1 unknown.
bool isBlanked(const QVariant& mode)
{
    // -1 and 0 give false and 1 to 3 give true; a value that is not a number is treated like
    // unknown.
    bool ok = false;
    const int value = mode.toInt(&ok);
    return ok && value > 0;
}

} // namespace

DBusPowerStatus::DBusPowerStatus(QDBusConnection systemBus, QDBusConnection sessionBus)
    : system_(std::move(systemBus)), session_(std::move(sessionBus))
{
    // Subscribing comes before readAll(), so a change that happens between the two still arrives
    // as a signal.
    listen(system_, upower, this, SLOT(upowerChanged(QString, QVariantMap, QStringList)));
    for (const Endpoint& profiles : powerProfiles) {
        listen(system_, profiles, this, SLOT(profilesChanged(QString, QVariantMap, QStringList)));
    }
    listen(session_, displayConfig, this, SLOT(displayConfigChanged(QString, QVariantMap, QStringList)));
    readAll();
}

void DBusPowerStatus::readAll()
{
    // The reads run one after another, so at worst four calls of 300 ms hold up construction for
    // about 1.2 seconds.
    onBattery_ = readProperty(system_, upower, "OnBattery").value_or(QVariant(false)).toBool();
    lowPowerMode_ = false;
    // The first name that answers wins, and the second is asked only when the first gives nothing.
    // With neither, the flag stays false.
    for (const Endpoint& profiles : powerProfiles) {
        if (auto profile = readProperty(system_, profiles, "ActiveProfile")) {
            lowPowerMode_ = isPowerSaver(*profile);
            break;
        }
    }
    displaysAsleep_ = isBlanked(readProperty(session_, displayConfig, "PowerSaveMode").value_or(QVariant(0)));
}

std::optional<double> DBusPowerStatus::idleSeconds() const
{
    if (!session_.isConnected()) {
        return std::nullopt;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(idleMonitor.service, idleMonitor.path,
                                                       idleMonitor.interface, "GetIdletime");
    QDBusReply<qulonglong> reply = session_.call(call, QDBus::Block, callTimeoutMs);
    // An empty result means the idle time is unknown, which differs from 0, a user active just
    // now.
    if (!reply.isValid()) {
        return std::nullopt;
    }
    // The reply is in milliseconds: 90500 becomes 90.5.
    return static_cast<double>(reply.value()) / 1000.0;
}

void DBusPowerStatus::upowerChanged(const QString&, const QVariantMap& changed, const QStringList&)
{
    // The map holds only the properties that changed. A signal about others lacks this key and
    // must neither touch the flag nor announce anything.
    if (auto it = changed.find(QStringLiteral("OnBattery")); it != changed.end()) {
        onBattery_ = it->toBool();
        announce();
    }
}

void DBusPowerStatus::profilesChanged(const QString&, const QVariantMap& changed, const QStringList&)
{
    if (auto it = changed.find(QStringLiteral("ActiveProfile")); it != changed.end()) {
        lowPowerMode_ = isPowerSaver(*it);
        announce();
    }
}

void DBusPowerStatus::displayConfigChanged(const QString&, const QVariantMap& changed, const QStringList&)
{
    if (auto it = changed.find(QStringLiteral("PowerSaveMode")); it != changed.end()) {
        displaysAsleep_ = isBlanked(*it);
        announce();
    }
}

void DBusPowerStatus::announce()
{
    // Inside the slots this name means their map parameter, which hides the inherited member, so
    // the call is made from here.
    changed();
}

std::unique_ptr<PowerStatus> makeDBusPowerStatus()
{
    return std::make_unique<DBusPowerStatus>(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
}

} // namespace kit
