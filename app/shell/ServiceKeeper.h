#ifndef TAVIX_SERVICEKEEPER_H
#define TAVIX_SERVICEKEEPER_H

#include <QObject>

class LockReleaseWatch;
class QTimer;

// While Tavix runs and "EnableDaemon" is on, makes sure the background service runs (a
// switch in the settings takes effect once they are saved, as the hub is left: turned on,
// the keeper looks at once; turned off, the service ends by itself and the keeper stops
// looking):
// FirstCheckDelayMs after start() it looks whether a live service holds its lock file
// (ServiceProbe::holdsItsLock); while one does, a thread sleeps on that lock and the keeper
// looks again only when it goes (LockReleaseWatch), so a Tavix at rest sets no timer off.
// When none holds it, it starts the service detached and looks again RecheckDelayMs later;
// while the settings file says off, or the lock file cannot be used, it looks every
// CheckIntervalMs; while it is off, it does not look at all. A service that still
// does not hold its lock is logged once until it runs again. A look never touches the
// service's socket, so the service sleeps on; one that holds its lock but does not answer
// is running all the same and never doubled. A look takes no time worth counting on the GUI
// thread (an open of the lock file, a question to the system and a read of the settings).
//
// Something else than the user's own file at the service's lock file (a pipe, a folder,
// another user's file) keeps every service out: the user is told once on screen that alarms
// cannot ring and why, and no service is started until the path is usable again. A service
// that was started but does not come up is started again after a wait that doubles each
// time, up to MaxRetryDelayMs.
//
// The service is started only when the settings file, as the service reads it, has it on:
// a start the service would end at once as "turned off" is never made. A service that was
// started and is still coming up (it has not taken its lock yet) is waited for, up to
// StartWaitMs, before it counts as failed.
class ServiceKeeper : public QObject
{
    Q_OBJECT

public:
    // The launcher starts the service with Tavix: the first look comes a little later.
    static constexpr int FirstCheckDelayMs = 10000;
    static constexpr int CheckIntervalMs = 5000;
    static constexpr int RecheckDelayMs = 2000;
    static constexpr int MaxRetryDelayMs = 5 * 60 * 1000;
    // The longest wait for a started service to take its lock while it runs.
    static constexpr int StartWaitMs = 60000;

    explicit ServiceKeeper(QObject* parent = nullptr);
    ~ServiceKeeper() override;

    void start();
    void stop();

private slots:
    void check();
    void settingsSaved();

private:
    void looked(bool running);
    void blocked(const QString& problem);
    // Whether the service, started now, would read "EnableDaemon" as on.
    static bool serviceReadsOn();

    QTimer* timer;
    LockReleaseWatch* lockWatch;
    bool startedService = false;
    bool stopped = false;
    qint64 startedPid = 0;
    int startWaitedMs = 0;
    bool offReported = false;
    bool failureReported = false;
    bool blockTold = false;
    // "EnableDaemon" as Tavix last saved it (or as it was when the keeper was made).
    bool wanted;
    int retryDelayMs = CheckIntervalMs;
};

#endif
