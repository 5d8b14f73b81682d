#include "PixmapCacheSweep.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPixmapCache>
#include <QPointer>
#include <QTimer>

namespace {

// A coarse timer may come up to 5 % early: a sweep this near its time is made at once
// rather than set off once more a moment later.
const qint64 EarlySlackMs = PixmapCacheSweep::SweepDelayMs / 10;

} // namespace

PixmapCacheSweep* PixmapCacheSweep::instance()
{
    // Gone with the application; a later application gets its own.
    static QPointer<PixmapCacheSweep> sweep;
    if (!sweep)
        sweep = new PixmapCacheSweep;
    return sweep;
}

PixmapCacheSweep::PixmapCacheSweep()
    : QObject(QCoreApplication::instance())
    , timer(new QTimer(this))
{
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &PixmapCacheSweep::sweepWhenQuiet);
    QCoreApplication::instance()->installEventFilter(this);
    // What was cached before the first paint (icons made with the windows) is swept too.
    painted();
}

bool PixmapCacheSweep::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint)
        painted();
    return QObject::eventFilter(watched, event);
}

void PixmapCacheSweep::painted()
{
    sinceLastPaint.start();
    // Set once for a run of paints: the sweep looks again how long ago the last one was.
    if (!timer->isActive())
        timer->start(SweepDelayMs);
}

void PixmapCacheSweep::sweepWhenQuiet()
{
    const qint64 waitMs = SweepDelayMs - sinceLastPaint.elapsed();
    if (waitMs > EarlySlackMs) {
        timer->start(int(waitMs));
        return;
    }
    QPixmapCache::clear();
}
