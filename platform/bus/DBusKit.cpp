#include "DBusKit.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString NoteService = QStringLiteral("org.freedesktop.Notifications");
const QString NotePath = QStringLiteral("/org/freedesktop/Notifications");
const QString MailService = QStringLiteral("com.nokia.modest");
const QString MailPath = QStringLiteral("/com/nokia/modest");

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

// The phone's method first, the desktop's when the phone does not answer.
bool sendToPhoneOrDesktop(const QString& method, const QVariantList& arguments, const QString& text, int expiry,
                          int timeoutMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(NoteService, NotePath, NoteService, method);
    call.setArguments(arguments);
    return answered(QDBusConnection::systemBus(), call, timeoutMs) || sendToDesktop(text, expiry, timeoutMs);
}

} // namespace

bool DBusKit::sendNote(const QString& text, int timeoutMs)
{
    return sendToPhoneOrDesktop(QStringLiteral("SystemNoteInfoprint"), {text}, text, DesktopDefaultExpiry, timeoutMs);
}

bool DBusKit::sendNoteDialog(const QString& text, int timeoutMs)
{
    return sendToPhoneOrDesktop(QStringLiteral("SystemNoteDialog"),
                                {text, QVariant::fromValue(quint32(0)), QStringLiteral("OK")}, text,
                                DesktopNeverExpires, timeoutMs);
}

bool DBusKit::mailServiceAvailable()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    return bus.isConnected() && bus.interface()->isServiceRegistered(MailService).value();
}

bool DBusKit::sendMailTo(const QString& url, int timeoutMs, QString* errorName, QString* errorMessage)
{
    QDBusMessage message = QDBusMessage::createMethodCall(MailService, MailPath, MailService, QStringLiteral("MailTo"));
    message << url;
    const QDBusMessage reply = QDBusConnection::systemBus().call(message, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ErrorMessage)
        return true;
    *errorName = reply.errorName();
    *errorMessage = reply.errorMessage();
    return false;
}
