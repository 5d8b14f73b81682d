#ifndef TAVIX_SHOWSYSTEMNOTE_H
#define TAVIX_SHOWSYSTEMNOTE_H

#include <QString>
#include <QtGlobal>

// The service's notes are reminders: on a desktop they stay until the user dismisses them.
// The service's main thread waits at most SystemNoteTimeoutMs for the note service; a
// missing or silent service is ignored.

// Shows the text as the reminder of alarms missed while the service was off. Returns the
// id of the note shown, for withdrawNote() (0 when the note service gave none).
quint32 showSystemNote(const QString& text);

// Shows the reminder of a call, or updates the one shown in place when noteId is the id an
// earlier call gave back. Returns the id of the note now shown (0 when the note service gave
// none).
quint32 showCallNote(const QString& text, quint32 noteId);
// Shows a failure the user must act on, in a note that stays until the user confirms it;
// what is told later of the same cause (its end) takes that note's place.
void showFailureNote(const QString& cause, const QString& text);

// Takes back the note of that id; nothing for 0.
void withdrawNote(quint32 noteId);

const int SystemNoteTimeoutMs = 1000;

#endif
