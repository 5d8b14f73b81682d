#include "SystemNote.h"

#include "BusKit.h"
#include "BusModule.h"
#include "TavixLog.h"

namespace Tavix {

namespace {

// Without the bus plug-in no service is reached, as when none answers.
bool noteTaken(bool taken)
{
    if (!taken)
        tWarning() << "Neither the phone's note service nor the desktop's notification service answered;"
                   << "a note is not shown.";
    return taken;
}

} // namespace

bool sendSystemNote(const QString& text, int timeoutMs)
{
    BusKit* bus = BusModule::kit();
    return noteTaken(bus && bus->sendNote(text, timeoutMs));
}

bool sendSystemNoteDialog(const QString& text, int timeoutMs)
{
    BusKit* bus = BusModule::kit();
    return noteTaken(bus && bus->sendNoteDialog(text, timeoutMs));
}

} // namespace Tavix
