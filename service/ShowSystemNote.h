#ifndef TAVIX_SHOWSYSTEMNOTE_H
#define TAVIX_SHOWSYSTEMNOTE_H

#include <QString>

// Shows the text as a system note. The service's main thread waits at most
// SystemNoteTimeoutMs for the note service; a missing or silent service is ignored.
void showSystemNote(const QString& text);

const int SystemNoteTimeoutMs = 1000;

#endif
