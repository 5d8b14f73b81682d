#ifndef TAVIX_SYSTEMTIMEWATCHER_H
#define TAVIX_SYSTEMTIMEWATCHER_H

#include <QByteArray>
#include <QObject>

class FileWatch;
class QSocketNotifier;
class QTimer;

// Tells whoever sleeps until an instant that the clock or the local zone changed, so that
// they measure their sleep again:
// - the system clock set (a timer file descriptor that the kernel cancels on every set,
//   heard at once without waking otherwise),
// - the zone file replaced (the folder of /etc/localtime is watched; only a change of the
//   local zone counts),
// - the process's own clock moved (Tavix::Clock::setFixed, runFrom),
// - and, every CoarseCheckMs, a cheap look at both for what slips through the others: a
//   resume from suspend, which leaves the monotonic clock behind the wall clock, or a
//   zone changed through TZ.
class SystemTimeWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int CoarseCheckMs = 15 * 60 * 1000;
    // How far the wall clock may run apart from the monotonic one before it counts as set.
    static constexpr int SlipToleranceMs = 2000;

    explicit SystemTimeWatcher(QObject* parent = nullptr);
    ~SystemTimeWatcher() override;

signals:
    void changed();

public slots:
    // Looks at the clock and the zone now; emits changed() when either moved.
    void check();

private:
    void armClockFd();
    void clockSet();
    static QByteArray zoneSignature();
    void remember();

    int clockFd = -1;
    QSocketNotifier* clockNotifier = nullptr;
    FileWatch* zoneWatcher;
    QTimer* coarse;
    int clockListener = 0;
    qint64 wallMinusMonotonicMs = 0;
    QByteArray zone;
};

#endif
