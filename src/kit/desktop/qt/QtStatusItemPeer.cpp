#include "kit/desktop/qt/QtStatusItemPeer.hpp"
#include "kit/desktop/qt/QtMenuText.hpp"

#include <QAction>
#include <QCursor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>

namespace kit {
namespace statusitem {

// Receives the portal's change signal; a slot needs a meta-object.
class PortalReceiver : public QObject {
    Q_OBJECT
  public:
    std::function<void(const QString&, const QString&, const QDBusVariant&)> changed;
  public Q_SLOTS:
    void settingChanged(const QString& space, const QString& key, const QDBusVariant& value)
    {
        if (changed)
            changed(space, key, value);
    }
};

} // namespace statusitem

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceSpace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString trayWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

// The portal wraps the value in one variant (ReadOne) or two (Read).
std::optional<uint> unwrapUInt(QVariant value)
{
    for (int depth = 0; depth < 3; ++depth) {
        if (value.userType() == qMetaTypeId<QDBusVariant>())
            value = value.value<QDBusVariant>().variant();
        else if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            QDBusVariant inner;
            value.value<QDBusArgument>() >> inner;
            value = inner.variant();
        } else
            break;
    }
    bool ok = false;
    const uint v = value.toUInt(&ok);
    return ok ? std::optional<uint>(v) : std::nullopt;
}

QImage toQImage(const Image& image)
{
    QImage q(reinterpret_cast<const uchar*>(image.data()), image.pixelWidth(), image.pixelHeight(),
             image.pixelWidth() * 4, QImage::Format_ARGB32_Premultiplied);
    QImage copy = q.copy();
    copy.setDevicePixelRatio(image.scale());
    return copy;
}

QString keyText(const std::string& key)
{
    return QString::fromStdString(menuKeyText(key));
}

class QtStatusItemPeer final : public StatusItemPeer {
  public:
    QtStatusItemPeer(StatusItem& item, const std::string& portalBus)
        : item_(item),
          bus_(portalBus.empty() ? QDBusConnection::sessionBus()
                                 : QDBusConnection::connectToBus(QString::fromStdString(portalBus),
                                                                 QStringLiteral("kit-status-portal")))
    {
        tray_.setContextMenu(&menu_);
        QObject::connect(
            &tray_, &QSystemTrayIcon::activated, &tray_, [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    item_.peerActivated(Point{double(QCursor::pos().x()), double(QCursor::pos().y())});
            });
        QObject::connect(&menu_, &QMenu::aboutToShow, &menu_, [this] { item_.peerNativeMenuWillOpen(); });
        QObject::connect(&menu_, &QMenu::aboutToHide, &menu_, [this] { item_.peerNativeMenuDidClose(); });
        rebuild_.setSingleShot(true);
        rebuild_.setInterval(0);
        QObject::connect(&rebuild_, &QTimer::timeout, &menu_, [this] { rebuildNativeMenu(); });
        watchAppearance();
        followTrayHost();
    }

    void contentChanged() override
    {
        if (item_.image()) {
            // One pixmap per size drawn: the tray asks the icon for the sizes its host shows.
            QIcon icon;
            for (const auto& image : item_.images())
                icon.addPixmap(QPixmap::fromImage(toQImage(*image)));
            tray_.setIcon(icon);
        }
        // The tray shows the item once it has an image to show.
        if (item_.image() && item_.isVisible() && !tray_.isVisible())
            tray_.setVisible(true);
        // Hosts show the tooltip's text; the accessibility text is the fuller one.
        const std::string& tip = item_.toolTip().empty() ? item_.accessibilityText() : item_.toolTip();
        tray_.setToolTip(QString::fromStdString(tip));
    }
    void visibilityChanged(bool visible) override { tray_.setVisible(visible && item_.image()); }
    void menuChanged() override { rebuild_.start(); }
    double scale() const override
    {
        double largest = 0;
        for (QScreen* s : QGuiApplication::screens())
            largest = std::max(largest, s->devicePixelRatio());
        return largest > 0 ? largest : 2;
    }
    bool isDarkAppearance() const override { return dark_; }
    std::optional<Point> pointerLocation() const override
    {
        const QPoint p = QCursor::pos();
        return Point{double(p.x()), double(p.y())};
    }
    bool hostPresent() const override { return hostPresent_; }

    // The submenus have no parent (the tray menu does not own them), so they go with the peer.
    ~QtStatusItemPeer() override { qDeleteAll(submenus_); }

  private:
    // Hosts do not reliably fetch the menu again on opening: it is rebuilt
    // whenever what it shows changed, once per turn of the event loop.
    void rebuildNativeMenu()
    {
        std::string shown = item_.menu() ? item_.menu()->outline() : std::string{};
        if (built_ && shown == shownOutline_)
            return;
        built_ = true;
        shownOutline_ = std::move(shown);
        menu_.clear();
        qDeleteAll(submenus_);
        submenus_.clear();
        if (item_.menu())
            fill(menu_, *item_.menu());
    }

    void fill(QMenu& into, const MenuModel& model)
    {
        for (const MenuModel::Item& row : model.items()) {
            if (row.hidden)
                continue;
            if (row.kind == MenuModel::Kind::separator) {
                into.addSeparator();
                continue;
            }
            if (row.kind == MenuModel::Kind::header) {
                // dbusmenu has no section titles: a header is a disabled row.
                into.addAction(qt::menuText(row.title))->setEnabled(false);
                continue;
            }
            QAction* action = into.addAction(qt::menuText(row.title));
            // A view row shows as its title, disabled: the native menu draws no views.
            action->setEnabled(row.enabled && !row.view);
            if (row.image)
                action->setIcon(QIcon(QPixmap::fromImage(toQImage(*row.image))));
            if (row.on) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            if (!row.key.empty())
                action->setShortcut(QKeySequence(keyText(row.key)));
            if (row.submenu) {
                auto* sub = new QMenu(qt::menuText(row.title));
                submenus_.push_back(sub);
                fill(*sub, *row.submenu);
                action->setMenu(sub);
            } else if (row.perform && !row.view) {
                auto perform = row.perform;
                QObject::connect(action, &QAction::triggered, &menu_, [perform] { perform(); });
            }
        }
    }

    void watchAppearance()
    {
        receiver_.changed = [this](const QString& space, const QString& key, const QDBusVariant& value) {
            if (space == appearanceSpace && key == colorSchemeKey)
                applyScheme(unwrapUInt(value.variant()));
        };
        if (!bus_.isConnected())
            return;
        bus_.connect(portalService, portalPath, portalInterface, QStringLiteral("SettingChanged"), &receiver_,
                     SLOT(settingChanged(QString, QString, QDBusVariant)));
        QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, portalInterface,
                                                           QStringLiteral("ReadOne"));
        call << appearanceSpace << colorSchemeKey;
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 2000), &receiver_);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &receiver_,
                         [this](QDBusPendingCallWatcher* w) {
                             w->deleteLater();
                             const QDBusMessage reply = w->reply();
                             if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                                 applyScheme(unwrapUInt(reply.arguments().front()));
                         });
    }

    // Qt shows the item through the StatusNotifierWatcher on the session bus when one owns its name as the
    // tray is first asked for (always off X11), else as an XEmbed icon. Through the watcher, the item
    // is shown exactly while some process owns that name: a panel that ends takes it along, and Qt
    // registers the item again with the watcher that takes the name next.
    void followTrayHost()
    {
        hostPresent_ = QSystemTrayIcon::isSystemTrayAvailable();
        QDBusConnection session = QDBusConnection::sessionBus();
        if (!session.isConnected() || !session.interface())
            return;
        const bool throughWatcher = QGuiApplication::platformName() != QStringLiteral("xcb") ||
                                    session.interface()->isServiceRegistered(trayWatcherService).value();
        if (!throughWatcher)
            return;
        auto* watcher = new QDBusServiceWatcher(trayWatcherService, session,
                                                QDBusServiceWatcher::WatchForOwnerChange, &menu_);
        QObject::connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, &menu_,
                         [this](const QString&, const QString&, const QString& newOwner) {
                             const bool present = !newOwner.isEmpty();
                             if (present == hostPresent_)
                                 return;
                             hostPresent_ = present;
                             item_.peerHostChanged();
                         });
    }

    // 2 asks for light; no preference (0) and dark (1) draw dark.
    void applyScheme(std::optional<uint> scheme)
    {
        if (!scheme)
            return;
        const bool dark = *scheme != 2;
        if (dark == dark_)
            return;
        dark_ = dark;
        item_.peerAppearanceChanged();
    }

    StatusItem& item_;
    QDBusConnection bus_;
    statusitem::PortalReceiver receiver_;
    QSystemTrayIcon tray_;
    QMenu menu_;
    std::vector<QMenu*> submenus_;
    QTimer rebuild_;
    bool built_ = false;
    std::string shownOutline_;
    bool dark_ = false;
    bool hostPresent_ = false;
};

} // namespace

std::unique_ptr<StatusItemPeer> makeQtStatusItemPeer(StatusItem& item, const std::string& portalBus)
{
    return std::make_unique<QtStatusItemPeer>(item, portalBus);
}

} // namespace kit

#include "QtStatusItemPeer.moc"
