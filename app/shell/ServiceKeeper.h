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
// thread (a file read and a test of the holder's process).
class ServiceKeeper : public QObject
{
    Q_OBJECT

public:
    // The launcher starts the service with Tavix: the first look comes a little later.
    static constexpr int FirstCheckDelayMs = 10000;
    static constexpr int CheckIntervalMs = 5000;
    static constexpr int RecheckDelayMs = 2000;

    explicit ServiceKeeper(QObject* parent = nullptr);
    ~ServiceKeeper() override;

    void start();
    void stop();

private slots:
    void check();

private:
    void looked(bool running);

    QTimer* timer;
    bool startedService = false;
    bool failureReported = false;
};

#endif
