#include "ServiceKeeper.h"

#include "Config.h"
#include "ServiceProbe.h"
#include "TavixLog.h"

#include <QTimer>

ServiceKeeper::ServiceKeeper(QObject* parent)
    : QObject(parent)
    , timer(new QTimer(this))
{
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &ServiceKeeper::check);
}

ServiceKeeper::~ServiceKeeper() = default;

void ServiceKeeper::start()
{
    startedService = false;
    timer->start(FirstCheckDelayMs);
}

void ServiceKeeper::stop()
{
    timer->stop();
}

void ServiceKeeper::check()
{
    if (!Config::instance()->enableDaemon) {
        startedService = false;
        timer->start(CheckIntervalMs);
        return;
    }
    looked(ServiceProbe::holdsItsLock());
}

void ServiceKeeper::looked(bool running)
{
    if (running) {
        if (failureReported)
            tInfo() << "The background service runs again.";
        failureReported = false;
        startedService = false;
        timer->start(CheckIntervalMs);
        return;
    }
    if (startedService) {
        // Started RecheckDelayMs ago and still silent.
        if (!failureReported)
            tWarning() << "The background service does not run and could not be started; alarms do not ring "
                          "until it runs.";
        failureReported = true;
        startedService = false;
        timer->start(CheckIntervalMs);
        return;
    }
    tInfo() << "The background service does not run; Tavix starts it.";
    QString why;
    startedService = ServiceProbe::startService(&why);
    if (!startedService && !failureReported) {
        tWarning().noquote() << QStringLiteral("The background service cannot be started (%1); alarms do not ring "
                                               "until it runs.")
                                    .arg(why);
        failureReported = true;
    }
    timer->start(startedService ? RecheckDelayMs : CheckIntervalMs);
}
