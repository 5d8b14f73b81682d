/*
 * Answers what time it is from the first source that applies: the thread's batch, the fixed
 * instant, the start given to runFrom(), the start from the environment, then the system clock.
 * One mutex guards the state shared by threads, while batches are kept per thread and need no
 * lock. Listeners are called only after that mutex is released.
 */
#include "Clock.h"

#include "TavixLog.h"

#include <QElapsedTimer>
#include <QMap>
#include <QMutex>

namespace Tavix {

namespace {
// Not recursive: code that holds it must not call currentDateTimeUtc() or a listener.
QMutex clockMutex;
QDateTime fixedNow;
// A start moved by runFrom(); it wins over TAVIX_CLOCK_START.
QDateTime movedStart;
QElapsedTimer sinceMovedStart;
// Tells a clock that was never moved from one given back to real time: both have an invalid
// movedStart, but only the first still follows TAVIX_CLOCK_START.
bool startMoved = false;
QMap<int, std::function<void()>> moveListeners;
int lastListenerId = 0;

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

// The variable is read and its timer started at the first call, once per process; initialization
// of a local static is thread-safe.
const StartOffset& startOffset()
{
    static const StartOffset offset;
    return offset;
}
} // namespace

namespace {
thread_local int batchDepth = 0;
thread_local QDateTime batchNow;
} // namespace

Clock::Batch::Batch()
{
    // Read before the depth is raised, or currentDateTimeUtc() would return the old batchNow. A
    // nested batch keeps the outer instant.
    if (batchDepth == 0)
        batchNow = currentDateTimeUtc();
    ++batchDepth;
}

Clock::Batch::~Batch()
{
    --batchDepth;
}

QDateTime Clock::currentDateTimeUtc()
{
    // A batch wins even over a setFixed() or runFrom() made while it lives.
    if (batchDepth > 0)
        return batchNow;
    {
        QMutexLocker locker(&clockMutex);
        if (fixedNow.isValid())
            return fixedNow;
        if (startMoved) {
            if (!movedStart.isValid())
                return QDateTime::currentDateTimeUtc();
            // Started at 12:00:00.000 and asked 1500 ms later, this gives 12:00:01.500.
            return movedStart.addMSecs(sinceMovedStart.elapsed());
        }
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
    {
        QMutexLocker locker(&clockMutex);
        fixedNow = now.isValid() ? now.toUTC() : QDateTime();
    }
    tellMoved();
}

// A fixed instant still wins after this call; the moved clock runs on beneath it and shows once
// setFixed() frees the clock.
void Clock::runFrom(const QDateTime& instant)
{
    {
        QMutexLocker locker(&clockMutex);
        startMoved = true;
        movedStart = instant.isValid() ? instant.toUTC() : QDateTime();
        sinceMovedStart.start();
    }
    tellMoved();
}

int Clock::addMoveListener(std::function<void()> listener)
{
    QMutexLocker locker(&clockMutex);
    moveListeners.insert(++lastListenerId, std::move(listener));
    return lastListenerId;
}

void Clock::removeMoveListener(int id)
{
    QMutexLocker locker(&clockMutex);
    moveListeners.remove(id);
}

void Clock::tellMoved()
{
    QList<std::function<void()>> listeners;
    {
        QMutexLocker locker(&clockMutex);
        // Copied so that the calls run without the lock: a listener may read the clock or add and
        // remove listeners. One removed after the copy is taken can still be called this once.
        listeners = moveListeners.values();
    }
    for (const auto& listener : qAsConst(listeners))
        listener();
}

QProcessEnvironment Clock::childEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const bool startSet = startOffset().start.isValid();
    bool real;
    {
        QMutexLocker locker(&clockMutex);
        real = !fixedNow.isValid() && (startMoved ? !movedStart.isValid() : !startSet);
    }
    // Outside the locked block, because currentDateTimeUtc() takes the mutex itself. The UTC text
    // ends in Z, so the child does not read it as local time.
    if (!real)
        environment.insert(QStringLiteral("TAVIX_CLOCK_START"), currentDateTimeUtc().toString(Qt::ISODateWithMs));
    return environment;
}

bool Clock::isFixed()
{
    QMutexLocker locker(&clockMutex);
    return fixedNow.isValid();
}

} // namespace Tavix
