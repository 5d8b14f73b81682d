/*
 * Turns a number of seconds into a short translated text by testing the units from seconds up to
 * weeks.
 */
#include "AlarmIntervalText.h"

#include <QObject>

// The first limit that the value stays below picks the unit, and the division drops the rest: 5400
// is below a day, so 5400 / 3600 = 1 gives "1 hour".
QString alarmIntervalText(unsigned int seconds)
{
    const unsigned int minute = 60;
    const unsigned int hour = 60 * minute;
    const unsigned int day = 24 * hour;
    const unsigned int week = 7 * day;
    // One of a unit is singular: "1 min", "2 mins".
    const auto count = [](unsigned int n, const char* one, const char* many) {
        return QObject::tr(n == 1 ? one : many).arg(n);
    };
    if (seconds < minute)
        return count(seconds, QT_TR_NOOP("%1 sec"), QT_TR_NOOP("%1 secs"));
    if (seconds < hour)
        return count(seconds / minute, QT_TR_NOOP("%1 min"), QT_TR_NOOP("%1 mins"));
    if (seconds < day)
        return count(seconds / hour, QT_TR_NOOP("%1 hour"), QT_TR_NOOP("%1 hours"));
    if (seconds < week)
        return count(seconds / day, QT_TR_NOOP("%1 day"), QT_TR_NOOP("%1 days"));
    return count(seconds / week, QT_TR_NOOP("%1 week"), QT_TR_NOOP("%1 weeks"));
}
