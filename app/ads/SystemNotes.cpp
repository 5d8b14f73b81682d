#include "SystemNotes.h"

#include "NoteBanner.h"
#include "SystemNote.h"

namespace BannerAdFramework {

namespace {

// A system note must never hold the screen for long.
const int NoteTimeoutMs = 1000;

} // namespace

void showInfoprint(const QString& text)
{
    if (!Tavix::sendSystemNote(text, NoteTimeoutMs))
        Tavix::NoteBanner::show(text);
}

void showNoteDialog(const QString& text)
{
    if (!Tavix::sendSystemNoteDialog(text, NoteTimeoutMs))
        Tavix::NoteBanner::show(text);
}

} // namespace BannerAdFramework
