/*
 * Answers settings reads on a D-Bus connection from a map of booleans and announces changes to it.
 * The constructor picks the bus, registers a virtual object at the portal's path and then claims
 * the portal's service name; all three must succeed before the stub counts as serving. Reads
 * arrive at the object's handleMessage, which looks in the same map that set() writes, so a value
 * set is what the next read returns.
 */
#include "support/doubles/QtPortalSettingsStub.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <map>
#include <utility>

namespace kit {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Settings");

using Values = std::map<std::pair<QString, QString>, bool>;

// Answers ReadOne and Read the way the portal does: the value in one variant,
// or, for Read, in a variant inside a variant; an unknown key is an error.
class PortalObject final : public QDBusVirtualObject {
  public:
    explicit PortalObject(const Values& v) : values(v) {}
    // Refers to the map in Impl rather than copying it, so later changes show up in replies; the
    // map must outlive this object.
    const Values& values;

    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"org.freedesktop.portal.Settings\">"
                              "<method name=\"ReadOne\"><arg type=\"s\" direction=\"in\"/>"
                              "<arg type=\"s\" direction=\"in\"/><arg type=\"v\" direction=\"out\"/></method>"
                              "<method name=\"Read\"><arg type=\"s\" direction=\"in\"/>"
                              "<arg type=\"s\" direction=\"in\"/><arg type=\"v\" direction=\"out\"/></method>"
                              "<signal name=\"SettingChanged\"><arg type=\"s\"/><arg type=\"s\"/>"
                              "<arg type=\"v\"/></signal></interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Returning false tells Qt the call was not handled, and Qt then sends the caller an error
        // itself. Both methods take exactly a namespace and a key, so other argument counts stop
        // here, before the arguments are indexed.
        if (message.interface() != portalInterface || message.arguments().size() != 2)
            return false;
        const auto it = values.find({message.arguments()[0].toString(), message.arguments()[1].toString()});
        if (it == values.end()) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                     QStringLiteral("no such setting")));
            return true;
        }
        // For a stored true, ReadOne sends variant(true) and Read sends variant(variant(true)); a
        // client has to unwrap once or twice to match.
        QVariant value = QVariant::fromValue(QDBusVariant(it->second));
        if (message.member() == QStringLiteral("Read"))
            value = QVariant::fromValue(QDBusVariant(value));
        else if (message.member() != QStringLiteral("ReadOne"))
            return false;
        connection.send(message.createReply(QVariantList{value}));
        return true;
    }
};

} // namespace

struct QtPortalSettingsStub::Impl {
    explicit Impl(const std::string& address)
        : bus(address.empty() ? QDBusConnection::sessionBus()
                              : QDBusConnection::connectToBus(QString::fromStdString(address),
                                                              QStringLiteral("kit-portal-stub"))),
          object(values)
    {
        // The && order matters: the object is in place before the name is claimed, so a client
        // that sees the name appear can already reach it.
        serving = bus.isConnected() && bus.registerVirtualObject(portalPath, &object) &&
                  bus.registerService(portalService);
    }
    ~Impl()
    {
        // Runs before the members are destroyed, so the bus stops routing calls to the object
        // while it still exists.
        if (serving) {
            bus.unregisterService(portalService);
            bus.unregisterObject(portalPath);
        }
    }
    QDBusConnection bus;
    // Declared before the object, which holds a reference to it, so it is built first and
    // destroyed last.
    Values values;
    PortalObject object;
    bool serving = false;
};

QtPortalSettingsStub::QtPortalSettingsStub(const std::string& busAddress)
    : impl_(std::make_unique<Impl>(busAddress))
{
}

QtPortalSettingsStub::~QtPortalSettingsStub() = default;

bool QtPortalSettingsStub::isServing() const
{
    return impl_->serving;
}

void QtPortalSettingsStub::set(const std::string& space, const std::string& key, bool value)
{
    const QString s = QString::fromStdString(space), k = QString::fromStdString(key);
    // Stored even when the stub is not serving; only the signal is skipped then. While serving,
    // the signal goes out even if the value is the same as before.
    impl_->values[{s, k}] = value;
    if (!impl_->serving)
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(portalPath, portalInterface, QStringLiteral("SettingChanged"));
    signal << s << k << QVariant::fromValue(QDBusVariant(value));
    impl_->bus.send(signal);
}

} // namespace kit
