#include "SystemNotes.h"

#include "NoteBanner.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace BannerAdFramework {

namespace {

// A system note must never hold the screen for long.
const int NoteTimeoutMs = 1000;

void sendNote(const QString& method, const QVariantList& arguments, const QString& text)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), method);
    call.setArguments(arguments);
    const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, NoteTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        Tavix::NoteBanner::show(text);
}

} // namespace

void showInfoprint(const QString& text)
{
    sendNote(QStringLiteral("SystemNoteInfoprint"), {text}, text);
}

void showNoteDialog(const QString& text)
{
    sendNote(QStringLiteral("SystemNoteDialog"), {text, QVariant::fromValue(quint32(0)), QStringLiteral("OK")},
             text);
}

} // namespace BannerAdFramework
