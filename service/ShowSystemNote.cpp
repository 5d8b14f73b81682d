#include "ShowSystemNote.h"

#include "SystemNote.h"

void showSystemNote(const QString& text)
{
    Tavix::sendSystemNote(text, SystemNoteTimeoutMs);
}
