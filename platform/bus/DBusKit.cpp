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

// A short note goes by itself within a few seconds; a dialog and a reminder stay until the
// user closes them.
const int DesktopTransientExpiryMs = 3000;
const int DesktopNeverExpires = 0;
// The hints' urgency levels.
const uchar UrgencyCritical = 2;

bool answered(const QDBusConnection& bus, const QDBusMessage& call, int timeoutMs)
{
    if (!bus.isConnected())
        return false;
    return bus.call(call, QDBus::Block, timeoutMs).type() == QDBusMessage::ReplyMessage;
}

struct DesktopNote {
    QString text;
    quint32 replacesId = 0;
    QVariantMap hints;
    int expiry = DesktopNeverExpires;
};

// True when the desktop took the note; *id is then the note's id (0 when it gave none).
bool sendToDesktop(const DesktopNote& note, int timeoutMs, quint32* id = nullptr)
{
    QDBusMessage call = QDBusMessage::createMethodCall(NoteService, NotePath, NoteService, QStringLiteral("Notify"));
    const QString application = QCoreApplication::applicationName().isEmpty()
                                    ? QStringLiteral("Tavix")
                                    : QCoreApplication::applicationName();
    call << application << note.replacesId << QString() << QStringLiteral("Tavix") << note.text << QStringList()
         << note.hints << qint32(note.expiry);
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return false;
    if (id)
        *id = reply.arguments().value(0).toUInt();
    return true;
}

// Whether the phone's note service answered the method. Every note tries the phone first and
// goes to the desktop only when it does not answer.
bool sentToPhone(const QString& method, const QVariantList& arguments, int timeoutMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(NoteService, NotePath, NoteService, method);
    call.setArguments(arguments);
    return answered(QDBusConnection::systemBus(), call, timeoutMs);
}

} // namespace

bool DBusKit::sendNote(const QString& text, int timeoutMs)
{
    if (sentToPhone(QStringLiteral("SystemNoteInfoprint"), {text}, timeoutMs))
        return true;
    // A progress or confirmation word: it takes the place of the one before it, goes by
    // itself and stays out of the desktop's history.
    DesktopNote note;
    note.text = text;
    note.replacesId = lastTransientId.load();
    note.hints.insert(QStringLiteral("transient"), true);
    note.expiry = DesktopTransientExpiryMs;
    quint32 id = 0;
    if (!sendToDesktop(note, timeoutMs, &id))
        return false;
    lastTransientId.store(id);
    return true;
}

bool DBusKit::sendNoteDialog(const QString& text, int timeoutMs, quint32 replacesId, quint32* desktopId)
{
    if (desktopId)
        *desktopId = 0;
    if (sentToPhone(QStringLiteral("SystemNoteDialog"), {text, QVariant::fromValue(quint32(0)), QStringLiteral("OK")},
                    timeoutMs))
        return true;
    DesktopNote note;
    note.text = text;
    note.replacesId = replacesId;
    return sendToDesktop(note, timeoutMs, desktopId);
}

bool DBusKit::sendReminder(const BusReminder& reminder, int timeoutMs, quint32* desktopId)
{
    *desktopId = 0;
    if (sentToPhone(QStringLiteral("SystemNoteInfoprint"), {reminder.text}, timeoutMs))
        return true;
    DesktopNote note;
    note.text = reminder.text;
    note.replacesId = reminder.replacesId;
    note.hints.insert(QStringLiteral("category"), reminder.category);
    if (reminder.critical)
        note.hints.insert(QStringLiteral("urgency"), QVariant::fromValue(UrgencyCritical));
    return sendToDesktop(note, timeoutMs, desktopId);
}

bool DBusKit::closeNote(quint32 desktopId, int timeoutMs)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(NoteService, NotePath, NoteService, QStringLiteral("CloseNotification"));
    call << desktopId;
    return answered(QDBusConnection::sessionBus(), call, timeoutMs);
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
