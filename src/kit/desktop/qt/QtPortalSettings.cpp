/*
 * Learns over D-Bus whether the desktop wants animations and keeps the last usable answer. The
 * constructor subscribes to the change signal and sends an asynchronous query, so
 * animationsEnabled() is empty until an answer arrives. Replies and signals both pass through
 * unwrapBool() and then apply(), which stores the value and calls the onChange callback. The
 * receiver object owns the pending calls and is the context of their handlers, so they end with
 * it.
 */
#include "kit/desktop/qt/QtPortalSettings.hpp"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QObject>
#include <QVariant>

namespace kit {
namespace portal {

// Receives the portal's change signal; a slot needs a meta-object.
class ChangeReceiver : public QObject {
    Q_OBJECT
  public:
    explicit ChangeReceiver(std::function<void(const QString&, const QString&, const QDBusVariant&)> f)
        : changed(std::move(f))
    {
    }
    std::function<void(const QString&, const QString&, const QDBusVariant&)> changed;
  public Q_SLOTS:
    void settingChanged(const QString& space, const QString& key, const QDBusVariant& value)
    {
        changed(space, key, value);
    }
};

} // namespace portal

namespace {

using portal::ChangeReceiver;

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString gnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

// The name registers only a connection opened by address; the session bus is the one Qt shares
// across the process.
QDBusConnection busAt(const std::string& address, const char* name)
{
    if (address.empty())
        return QDBusConnection::sessionBus();
    return QDBusConnection::connectToBus(QString::fromStdString(address), QString::fromLatin1(name));
}

// Values come wrapped in variants, once from ReadOne and twice from the older
// Read; anything but a boolean inside means the desktop said nothing usable.
std::optional<bool> unwrapBool(QVariant value)
{
    // Each turn peels one layer, whether Qt has already turned it into a QDBusVariant or still
    // holds it as a raw argument. Read's answer, a boolean in two variants, takes two turns and
    // leaves on the third; the bound stops deeper nesting.
    for (int depth = 0; depth < 3; ++depth) {
        if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
            value = value.value<QDBusVariant>().variant();
        else if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            const QDBusArgument arg = value.value<QDBusArgument>();
            QDBusVariant inner;
            arg >> inner;
            value = inner.variant();
        } else
            break;
    }
    // The type is checked first because toBool() would also convert numbers and strings, turning
    // an unexpected answer into a setting.
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    return std::nullopt;
}

class PortalSettings final : public DesktopSettings {
  public:
    explicit PortalSettings(const std::string& address)
        : bus_(busAt(address, "kit-portal-settings")),
          receiver_(std::make_unique<ChangeReceiver>(
              [this](const QString& space, const QString& key, const QDBusVariant& value) {
                  // The signal reports changes to other settings too, so both namespace and key
                  // must match.
                  if (space == gnomeInterface && key == animationsKey)
                      apply(unwrapBool(value.variant()));
              }))
    {
        // Without a bus nothing is asked and the setting stays empty, which callers see as
        // unknown.
        if (!bus_.isConnected())
            return;
        // Subscribing comes before asking, so a change made while the query is under way is still
        // heard.
        bus_.connect(portalService, portalPath, portalInterface, QStringLiteral("SettingChanged"),
                     receiver_.get(), SLOT(settingChanged(QString, QString, QDBusVariant)));
        ask(QStringLiteral("ReadOne"));
    }

    std::optional<bool> animationsEnabled() const override { return animations_; }
    void onChange(std::function<void()> changed) override { changed_ = std::move(changed); }

  private:
    // ReadOne is the portal's newer call; older portals only know Read.
    void ask(const QString& method)
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, method);
        call << gnomeInterface << animationsKey;
        // The call gives up after 2000 ms; a timeout arrives as an error reply and leaves the
        // setting as it was.
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 2000), receiver_.get());
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, receiver_.get(),
                         [this, method](QDBusPendingCallWatcher* w) {
                             // The watcher is still emitting its signal here, so it is deleted
                             // later from the event loop.
                             w->deleteLater();
                             const QDBusMessage reply = w->reply();
                             // Only an unknown-method error to ReadOne leads to a second query.
                             // Read never retries, so the fallback runs at most once.
                             if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                                 apply(unwrapBool(reply.arguments().front()));
                             else if (method == QStringLiteral("ReadOne") &&
                                      reply.errorName() ==
                                          QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"))
                                 ask(QStringLiteral("Read"));
                         });
    }

    void apply(std::optional<bool> value)
    {
        // An unusable value keeps the last known one, and a repeated value stays silent. The first
        // answer counts as a change: going from empty to true calls the callback, a second true
        // does not.
        if (!value || value == animations_)
            return;
        animations_ = value;
        if (changed_)
            changed_();
    }

    QDBusConnection bus_;
    std::unique_ptr<ChangeReceiver> receiver_;
    std::optional<bool> animations_;
    std::function<void()> changed_;
};

} // namespace

std::unique_ptr<DesktopSettings> makeQtPortalSettings(const std::string& busAddress)
{
    return std::make_unique<PortalSettings>(busAddress);
}

} // namespace kit

#include "QtPortalSettings.moc"
