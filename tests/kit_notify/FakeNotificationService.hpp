#pragma once

// A stand-in for the desktop's org.freedesktop.Notifications service, registered on its own connection to
// a private bus: it records every call, and a test sends the service's signals with sendNotificationSignal.
// Like a real service it replaces a notification still on screen in place (same id) when asked to, and it
// can hold its answers to Notify until the test lets them go, as a busy service would.
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <chrono>
#include <vector>

namespace sorelle_test {

class FakeNotificationService : public QObject, protected QDBusContext {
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
    /// The ids shown and neither closed nor replaced away.
    std::vector<uint> onScreen;
    /// While set, Notify's answers wait for releaseAnswers.
    bool holdAnswers = false;

    /// Sends the held answers, oldest first.
    void releaseAnswers()
    {
        for (auto& [bus, call, id] : held_) {
            bus.send(call.createReply(QVariant::fromValue(id)));
        }
        held_.clear();
    }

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
        const bool inPlace = std::find(onScreen.begin(), onScreen.end(), replaces) != onScreen.end();
        const uint id = inPlace ? replaces : uint(100 + shown.size());
        if (!inPlace) {
            onScreen.push_back(id);
        }
        if (holdAnswers) {
            setDelayedReply(true);
            held_.push_back({connection(), message(), id});
        }
        return id;
    }
    void CloseNotification(uint id)
    {
        closed.push_back(id);
        std::erase(onScreen, id);
    }

  private:
    struct Held {
        QDBusConnection bus;
        QDBusMessage call;
        uint id;
    };
    std::vector<Held> held_;
};

void sendNotificationSignal(QDBusConnection& bus, const char* name, const QVariantList& arguments);

} // namespace sorelle_test
