#include "SystemNote.h"

#include "BusKit.h"
#include "BusModule.h"
#include "TavixLog.h"

#include <atomic>

namespace Tavix {

namespace {

// Without the bus plug-in no service is reached, as when none answers. A desktop without a
// notification service refuses every note: that is said once, and again only after a note
// got through in between.
bool noteTaken(bool taken)
{
    static std::atomic<bool> refusing{false};
    if (taken)
        refusing = false;
    else if (!refusing.exchange(true))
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

bool sendSystemNoteDialog(const QString& text, int timeoutMs, quint32 replacesId, quint32* desktopId)
{
    if (desktopId)
        *desktopId = 0;
    BusKit* bus = BusModule::kit();
    return noteTaken(bus && bus->sendNoteDialog(text, timeoutMs, replacesId, desktopId));
}

QString reminderCategory(Reminder kind)
{
    return kind == Reminder::MissedAlarm ? QStringLiteral("x-dravmoor.reminder.missed-alarm")
                                         : QStringLiteral("x-dravmoor.reminder.call");
}

quint32 sendSystemReminder(Reminder kind, const QString& text, quint32 replacesId, int timeoutMs)
{
    BusReminder reminder;
    reminder.text = text;
    reminder.category = reminderCategory(kind);
    reminder.critical = kind == Reminder::MissedAlarm;
    reminder.replacesId = replacesId;
    quint32 desktopId = 0;
    BusKit* bus = BusModule::kit();
    noteTaken(bus && bus->sendReminder(reminder, timeoutMs, &desktopId));
    return desktopId;
}

void withdrawSystemNote(quint32 desktopId, int timeoutMs)
{
    if (desktopId == 0)
        return;
    // A note the user has dismissed already is refused: nothing is wrong then.
    BusKit* bus = BusModule::kit();
    if (!bus || !bus->closeNote(desktopId, timeoutMs))
        tInfo() << "The desktop's notification service took back no note" << desktopId;
}

} // namespace Tavix
