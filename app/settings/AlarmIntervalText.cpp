#include "AlarmIntervalText.h"

#include <QObject>

QString alarmIntervalText(unsigned int seconds)
{
    const unsigned int minute = 60;
    const unsigned int hour = 60 * minute;
    const unsigned int day = 24 * hour;
    const unsigned int week = 7 * day;
    if (seconds < minute)
        return QObject::tr("%1 secs").arg(seconds);
    if (seconds < hour)
        return QObject::tr("%1 mins").arg(seconds / minute);
    if (seconds < day)
        return QObject::tr("%1 hours").arg(seconds / hour);
    if (seconds < week)
        return QObject::tr("%1 days").arg(seconds / day);
    return QObject::tr("%1 weeks").arg(seconds / week);
}
