/*
 * Notices moves of the clock or the zone in two ways. A cancelled kernel timer and the process
 * clock's listener lead to changed() without a comparison, while check(), run by the folder watch
 * and the coarse timer, first compares the present state with what remember() kept. Both
 * clockSet() and check() remember the new state before they emit, so that later checks measure
 * from there.
 */
#include "SystemTimeWatcher.h"

#include "Clock.h"
#include "FileWatch.h"
#include "TavixLog.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimeZone>
#include <QTimer>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

// Counts from the first call, so the value means something only as a difference within this
// process.
qint64 monotonicMs()
{
    static QElapsedTimer since;
    if (!since.isValid())
        since.start();
    return since.elapsed();
}

} // namespace

SystemTimeWatcher::SystemTimeWatcher(QObject* parent)
    : QObject(parent)
    , zoneWatcher(new FileWatch(this))
    , coarse(new QTimer(this))
{
    // The baseline has to stand before any source can call check().
    remember();
    // Non-blocking, so that a read with nothing to tell returns EAGAIN instead of stopping the
    // event loop.
    clockFd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (clockFd >= 0) {
        armClockFd();
        clockNotifier = new QSocketNotifier(clockFd, QSocketNotifier::Read, this);
        connect(clockNotifier, &QSocketNotifier::activated, this, &SystemTimeWatcher::clockSet);
    } else {
        tWarning() << "Clock changes are noticed only by the periodic check:" << strerror(errno);
    }
    zoneWatcher->addPath(QStringLiteral("/etc"));
    connect(zoneWatcher, &FileWatch::changed, this, &SystemTimeWatcher::check);
    coarse->setTimerType(Qt::VeryCoarseTimer);
    coarse->setInterval(CoarseCheckMs);
    connect(coarse, &QTimer::timeout, this, &SystemTimeWatcher::check);
    coarse->start();
    // Heard on the mover's thread; the listeners run on this object's.
    clockListener = Tavix::Clock::addMoveListener([this] {
        QMetaObject::invokeMethod(this, &SystemTimeWatcher::changed, Qt::QueuedConnection);
    });
}

SystemTimeWatcher::~SystemTimeWatcher()
{
    // The listener captured this object's address, so it is taken out before the object goes.
    Tavix::Clock::removeMoveListener(clockListener);
    if (clockFd >= 0)
        ::close(clockFd);
}

void SystemTimeWatcher::armClockFd()
{
    // An absolute expiry far ahead that never comes: only a set of the clock ends it.
    itimerspec spec = {};
    spec.it_value.tv_sec = std::numeric_limits<time_t>::max() / 2;
    if (::timerfd_settime(clockFd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) != 0)
        tWarning() << "Clock changes are noticed only by the periodic check:" << strerror(errno);
}

void SystemTimeWatcher::clockSet()
{
    // A timer descriptor delivers its count as eight bytes; a smaller buffer makes the read fail.
    uint64_t expirations = 0;
    // ECANCELED: the clock was set; the timer is armed again for the next set.
    const ssize_t got = ::read(clockFd, &expirations, sizeof expirations);
    if (got < 0 && errno != ECANCELED && errno != EAGAIN)
        tWarning() << "Reading the clock watch failed:" << strerror(errno);
    armClockFd();
    tInfo() << "The system clock was set.";
    remember();
    emit changed();
}

QByteArray SystemTimeWatcher::zoneSignature()
{
    // Two offsets half a year apart show a change of rules under the same zone name. Berlin in
    // January gives "Europe/Berlin 3600 7200"; in July the offsets swap, so a switch to or from
    // summer time counts as a change too.
    const QDateTime now = QDateTime::currentDateTime();
    return QTimeZone::systemTimeZoneId() + ' ' + QByteArray::number(now.offsetFromUtc()) + ' '
           + QByteArray::number(now.addDays(182).offsetFromUtc());
}

void SystemTimeWatcher::remember()
{
    wallMinusMonotonicMs = Tavix::Clock::currentDateTimeUtc().toMSecsSinceEpoch() - monotonicMs();
    zone = zoneSignature();
}

void SystemTimeWatcher::check()
{
    // Wall time gained over monotonic time since remember(): after an hour with 50 minutes of
    // suspend, the wall clock is 3600000 ms on and the monotonic one 600000, a slip of 3000000.
    const qint64 slip = Tavix::Clock::currentDateTimeUtc().toMSecsSinceEpoch() - monotonicMs() - wallMinusMonotonicMs;
    const QByteArray zoneNow = zoneSignature();
    const bool clockMoved = qAbs(slip) > SlipToleranceMs;
    const bool zoneMoved = zoneNow != zone;
    // A quiet check leaves the baseline as it is, so small drifts add up until they pass the
    // tolerance.
    if (!clockMoved && !zoneMoved)
        return;
    // When both moved, only the zone is logged, and changed() still comes once.
    if (zoneMoved)
        tInfo() << "The local time zone changed:" << zoneNow.constData();
    else
        tInfo() << "The clock moved by" << slip << "ms (set, or a resume from suspend).";
    remember();
    emit changed();
}
