#ifndef TAVIX_TEST_CHECKERPASSES_H
#define TAVIX_TEST_CHECKERPASSES_H

#include "AlarmChecker.h"
#include "Clock.h"

#include <QDateTime>
#include <QList>

// The alarm checker driven by hand: a pass on a clock fixed at an instant, and the copies
// it hands to the alarm window, kept in order.
struct ShownAlarm {
    Tavix::Todo* todo = nullptr;
    Tavix::Alarm* alarm = nullptr;
};

inline void passAt(AlarmChecker& checker, const QDateTime& instant)
{
    Tavix::Clock::setFixed(instant);
    QMetaObject::invokeMethod(&checker, "connected_cb");
}

// Answers the alarm shown with Later, to the given instant, as the window does.
inline void snoozeShown(AlarmChecker& checker, const ShownAlarm& shown, const QDateTime& instant)
{
    shown.alarm->setTodo(shown.todo, Tavix::KeepInstant);
    shown.alarm->setAlarmTime(instant);
    checker.updateTodoAlarm(shown.todo, shown.alarm);
    checker.nextActiveAlarm(true);
}

inline void recordShown(AlarmChecker& checker, QObject* context, QList<ShownAlarm>* shown)
{
    QObject::connect(&checker, &AlarmChecker::openAlarm, context,
                     [shown](Tavix::Todo* todo, Tavix::Alarm* alarm, bool) { shown->append({todo, alarm}); });
}

#endif
