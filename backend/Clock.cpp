#include "Clock.h"

#include "TavixLog.h"

#include <QElapsedTimer>
#include <QMutex>

namespace Tavix {

namespace {
QMutex clockMutex;
QDateTime fixedNow;

// TAVIX_CLOCK_START (an ISO 8601 date-time; without a zone it is local time) sets "now"
// when the process starts; the clock then runs on from there. End-to-end tests start
// programs on a chosen day with it.
struct StartOffset
{
    QDateTime start;
    QElapsedTimer sinceStart;

    StartOffset()
    {
        const QString text = qEnvironmentVariable("TAVIX_CLOCK_START");
        if (text.isEmpty())
            return;
        start = QDateTime::fromString(text, Qt::ISODateWithMs).toUTC();
        if (start.isValid())
            sinceStart.start();
        else
            tWarning() << "TAVIX_CLOCK_START is not an ISO 8601 date-time; the clock stays real:" << text;
    }
};

const StartOffset& startOffset()
{
    static const StartOffset offset;
    return offset;
}
} // namespace

QDateTime Clock::currentDateTimeUtc()
{
    {
        QMutexLocker locker(&clockMutex);
        if (fixedNow.isValid())
            return fixedNow;
    }
    const StartOffset& offset = startOffset();
    if (offset.start.isValid())
        return offset.start.addMSecs(offset.sinceStart.elapsed());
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
