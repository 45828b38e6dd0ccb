/*
 * Puts a signal with the notification service's path and interface on the given connection without
 * waiting; that connection decides whom the receiver sees as the sender.
 */
#include "kit_notify/FakeNotificationService.hpp"

namespace sorelle_test {

void sendNotificationSignal(QDBusConnection& bus, const char* name, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                      QStringLiteral("org.freedesktop.Notifications"),
                                                      QString::fromLatin1(name));
    message.setArguments(arguments);
    bus.send(message);
}

} // namespace sorelle_test
