/*
 * Sends the service's notes through the shared system note functions, all with the same time
 * limit. Failure notes also keep their id by cause, so that a later one can replace the earlier.
 */
#include "ShowSystemNote.h"

#include <QHash>

#include "SystemNote.h"

quint32 showSystemNote(const QString& text)
{
    return Tavix::sendSystemReminder(Tavix::Reminder::MissedAlarm, text, 0, SystemNoteTimeoutMs);
}

quint32 showCallNote(const QString& text, quint32 noteId)
{
    return Tavix::sendSystemReminder(Tavix::Reminder::Call, text, noteId, SystemNoteTimeoutMs);
}

void showFailureNote(const QString& cause, const QString& text)
{
    // Told on the service's main thread only.
    static QHash<QString, quint32> shown;
    quint32 id = 0;
    Tavix::sendSystemNoteDialog(text, SystemNoteTimeoutMs, shown.value(cause), &id);
    // An id of 0 is not stored: the next note of the cause still names the last one known.
    if (id != 0)
        shown.insert(cause, id);
}

void withdrawNote(quint32 noteId)
{
    Tavix::withdrawSystemNote(noteId, SystemNoteTimeoutMs);
}
