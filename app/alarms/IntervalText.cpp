/*
 * Turns a number of seconds into a count with a translated unit, and a UTC instant into a task's
 * wall time text.
 */
#include "IntervalText.h"

#include "Pool.h"
#include "Todo.h"

#include <QCoreApplication>
#include <QDateTime>

QString IntervalText::text(int seconds)
{
    const char* one;
    const char* many;
    int count;
    // 5400 seconds reach the hour branch, where 5400 / 3600 gives "1 hour"; 0 to 59 seconds give
    // "0 minutes".
    if (seconds < 3600) {
        count = seconds / 60;
        one = QT_TRANSLATE_NOOP("alarmForm", "minute");
        many = QT_TRANSLATE_NOOP("alarmForm", "minutes");
    } else if (seconds < 86400) {
        count = seconds / 3600;
        one = QT_TRANSLATE_NOOP("alarmForm", "hour");
        many = QT_TRANSLATE_NOOP("alarmForm", "hours");
    } else if (seconds < 604800) {
        count = seconds / 86400;
        one = QT_TRANSLATE_NOOP("alarmForm", "day");
        many = QT_TRANSLATE_NOOP("alarmForm", "days");
    } else {
        count = seconds / 604800;
        one = QT_TRANSLATE_NOOP("alarmForm", "week");
        many = QT_TRANSLATE_NOOP("alarmForm", "weeks");
    }
    return QStringLiteral("%1 %2").arg(count).arg(QCoreApplication::translate("alarmForm", count == 1 ? one : many));
}

QString IntervalText::wallTimeText(const Tavix::Todo* task, const QDateTime& utc)
{
    const int offset = task ? Tavix::Entity::zoneOffset(task->time_zone) : 0;
    // The offset is added to the UTC value itself, so the result still counts as UTC; without a
    // task the offset is 0.
    const QDateTime wall = utc.toUTC().addSecs(offset);
    return Tavix::Pool::localizedDateTime(wall);
}
