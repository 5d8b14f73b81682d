#include "SystemNote.h"

#include "TavixLog.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace Tavix {

namespace {

const QString NoteService = QStringLiteral("org.freedesktop.Notifications");
const QString NotePath = QStringLiteral("/org/freedesktop/Notifications");

// The desktop shows a short note for its own default time; a dialog stays until closed.
const int DesktopDefaultExpiry = -1;
const int DesktopNeverExpires = 0;

bool answered(const QDBusConnection& bus, const QDBusMessage& call, int timeoutMs)
{
    if (!bus.isConnected())
        return false;
    return bus.call(call, QDBus::Block, timeoutMs).type() == QDBusMessage::ReplyMessage;
}

bool sendToDesktop(const QString& text, int expiry, int timeoutMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(NoteService, NotePath, NoteService, QStringLiteral("Notify"));
    const QString application = QCoreApplication::applicationName().isEmpty()
                                    ? QStringLiteral("Tavix")
                                    : QCoreApplication::applicationName();
    call << application << quint32(0) << QString() << QStringLiteral("Tavix") << text << QStringList()
         << QVariantMap() << qint32(expiry);
    return answered(QDBusConnection::sessionBus(), call, timeoutMs);
}

bool sendNote(const QString& method, const QVariantList& arguments, const QString& text, int expiry, int timeoutMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(NoteService, NotePath, NoteService, method);
    call.setArguments(arguments);
    if (answered(QDBusConnection::systemBus(), call, timeoutMs) || sendToDesktop(text, expiry, timeoutMs))
        return true;
    tWarning() << "Neither the phone's note service nor the desktop's notification service answered;"
               << "a note is not shown.";
    return false;
}

} // namespace

bool sendSystemNote(const QString& text, int timeoutMs)
{
    return sendNote(QStringLiteral("SystemNoteInfoprint"), {text}, text, DesktopDefaultExpiry, timeoutMs);
}

bool sendSystemNoteDialog(const QString& text, int timeoutMs)
{
    return sendNote(QStringLiteral("SystemNoteDialog"), {text, QVariant::fromValue(quint32(0)), QStringLiteral("OK")},
                    text, DesktopNeverExpires, timeoutMs);
}

} // namespace Tavix
