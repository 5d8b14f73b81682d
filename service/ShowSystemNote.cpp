#include "ShowSystemNote.h"

#include "SystemNote.h"

quint32 showSystemNote(const QString& text)
{
    return Tavix::sendSystemReminder(Tavix::Reminder::MissedAlarm, text, 0, SystemNoteTimeoutMs);
}

quint32 showCallNote(const QString& text, quint32 noteId)
{
    return Tavix::sendSystemReminder(Tavix::Reminder::Call, text, noteId, SystemNoteTimeoutMs);
}

void showFailureNote(const QString& text)
{
    Tavix::sendSystemNoteDialog(text, SystemNoteTimeoutMs);
}

void withdrawNote(quint32 noteId)
{
    Tavix::withdrawSystemNote(noteId, SystemNoteTimeoutMs);
}
