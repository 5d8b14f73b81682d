#ifndef TAVIX_SERVICEKEEPER_H
#define TAVIX_SERVICEKEEPER_H

#include <QObject>

class QTimer;

// While Tavix runs and "EnableDaemon" is on, makes sure the background service runs:
// FirstCheckDelayMs after start() and then every CheckIntervalMs it looks whether a live
// service holds its lock file (ServiceProbe::holdsItsLock); when none does it starts the
// service detached and looks again RecheckDelayMs later. A service that still does not
// hold its lock is logged once until it runs again. A look never touches the service's
// socket, so the service sleeps on; one that holds its lock but does not answer is
// running all the same and never doubled. A look takes no time worth counting on the GUI
// thread (an open of the lock file and a question to the system).
//
// Something else than the user's own file at the service's lock file (a pipe, a folder,
// another user's file) keeps every service out: the user is told once on screen that alarms
// cannot ring and why, and no service is started until the path is usable again. A service
// that was started but does not come up is started again after a wait that doubles each
// time, up to MaxRetryDelayMs.
class ServiceKeeper : public QObject
{
    Q_OBJECT

public:
    // The launcher starts the service with Tavix: the first look comes a little later.
    static constexpr int FirstCheckDelayMs = 10000;
    static constexpr int CheckIntervalMs = 5000;
    static constexpr int RecheckDelayMs = 2000;
    static constexpr int MaxRetryDelayMs = 5 * 60 * 1000;

    explicit ServiceKeeper(QObject* parent = nullptr);
    ~ServiceKeeper() override;

    void start();
    void stop();

private slots:
    void check();

private:
    void looked(bool running);
    void blocked(const QString& problem);

    QTimer* timer;
    bool startedService = false;
    bool failureReported = false;
    bool blockTold = false;
    int retryDelayMs = CheckIntervalMs;
};

#endif
