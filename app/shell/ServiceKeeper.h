#ifndef TAVIX_SERVICEKEEPER_H
#define TAVIX_SERVICEKEEPER_H

#include <QObject>

class QTimer;
class ServiceProbe;

// While Tavix runs and "EnableDaemon" is on, makes sure the background service runs, as
// the launcher does at start: FirstCheckDelayMs after start() and then every
// CheckIntervalMs it probes the service's socket; when
// nobody answers it starts the service detached and probes again RecheckDelayMs later.
// A service that still does not answer is logged once until it answers again. The probes
// never block the GUI thread.
class ServiceKeeper : public QObject
{
    Q_OBJECT

public:
    // The launcher starts the service with Tavix: the first look comes a little later.
    static constexpr int FirstCheckDelayMs = 10000;
    static constexpr int CheckIntervalMs = 5000;
    static constexpr int RecheckDelayMs = 2000;
    static constexpr int ProbeTimeoutMs = 2000;

    explicit ServiceKeeper(QObject* parent = nullptr);
    ~ServiceKeeper() override;

    void start();
    void stop();

private slots:
    void check();

private:
    void probed(bool running);

    ServiceProbe* probe;
    QTimer* timer;
    bool startedService = false;
    bool failureReported = false;
};

#endif
