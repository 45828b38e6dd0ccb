/*
 * Sends a single ShowItems call over the session bus and returns without waiting for an answer.
 */
#include "kit/desktop/qt/DBusFileManager.hpp"

#include "kit/foundation/Log.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QUrl>

namespace kit {

void revealInFileManager(const std::filesystem::path& file)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                       "org.freedesktop.FileManager1", "ShowItems");
    // ShowItems takes a list of URLs, hence the one-element list, and then a startup id, which is
    // left empty.
    call << QStringList{QUrl::fromLocalFile(QString::fromStdString(file.string())).toString()} << QString();
    if (!QDBusConnection::sessionBus().send(call)) {
        static const Log log("org.sorelle.velmora", "application");
        log.notice("no file manager on the session bus to show " + file.string());
    }
}

} // namespace kit
