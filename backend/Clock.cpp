#include "Clock.h"

#include <QMutex>

namespace Tavix {

namespace {
QMutex clockMutex;
QDateTime fixedNow;
}

QDateTime Clock::currentDateTimeUtc()
{
    {
        QMutexLocker locker(&clockMutex);
        if (fixedNow.isValid())
            return fixedNow;
    }
    return QDateTime::currentDateTimeUtc();
}

QDateTime Clock::currentDateTime()
{
    return currentDateTimeUtc().toLocalTime();
}

QDate Clock::currentDate()
{
    return currentDateTime().date();
}

void Clock::setFixed(const QDateTime& now)
{
    QMutexLocker locker(&clockMutex);
    fixedNow = now.isValid() ? now.toUTC() : QDateTime();
}

bool Clock::isFixed()
{
    QMutexLocker locker(&clockMutex);
    return fixedNow.isValid();
}

} // namespace Tavix
