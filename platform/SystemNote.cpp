#include "SystemNote.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace Tavix {

bool sendSystemNote(const QString& text, int timeoutMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("SystemNoteInfoprint"));
    call << text;
    const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, timeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace Tavix
