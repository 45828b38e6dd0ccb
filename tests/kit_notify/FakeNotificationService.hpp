#pragma once

// A stand-in for the desktop's org.freedesktop.Notifications service, registered on its own connection to
// a private bus: it records every call, and a test sends the service's signals with sendNotificationSignal.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <chrono>
#include <vector>

namespace sorelle_test {

class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

  public:
    struct Shown {
        QString application;
        uint replaces = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
        std::chrono::steady_clock::time_point at;
    };

    std::vector<Shown> shown;
    std::vector<uint> closed;

  public Q_SLOTS:
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion)
    {
        vendor = QStringLiteral("sorelle tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake-notifications");
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
    uint Notify(const QString& application, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        shown.push_back({application, replaces, icon, summary, body, actions, hints, timeout,
                         std::chrono::steady_clock::now()});
        return uint(100 + shown.size());
    }
    void CloseNotification(uint id) { closed.push_back(id); }
};

void sendNotificationSignal(QDBusConnection& bus, const char* name, const QVariantList& arguments);

} // namespace sorelle_test
