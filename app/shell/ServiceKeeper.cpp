#include "ServiceKeeper.h"

#include "Config.h"
#include "NoteBanner.h"
#include "Paths.h"
#include "ServiceProbe.h"
#include "SystemNote.h"
#include "TavixLog.h"

#include <QTimer>

namespace {

// The longest wait of the GUI thread for the note service.
const int NoteTimeoutMs = 1000;

} // namespace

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
    retryDelayMs = CheckIntervalMs;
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
    QString problem;
    const Tavix::ProcessLock::State lock = ServiceProbe::lockState(&problem);
    if (lock == Tavix::ProcessLock::State::Blocked) {
        blocked(problem);
        return;
    }
    if (blockTold) {
        tInfo() << "The background service's lock file can be used again.";
        blockTold = false;
    }
    looked(lock == Tavix::ProcessLock::State::Held);
}

void ServiceKeeper::blocked(const QString& problem)
{
    startedService = false;
    timer->start(CheckIntervalMs);
    if (blockTold)
        return;
    blockTold = true;
    const QString text = tr("Alarms cannot ring: the background service cannot use its lock file %1 (%2).")
                             .arg(Tavix::Paths::daemonLockFile(), problem);
    tError().noquote() << text << "Tavix starts no service until the file can be used.";
    if (!Tavix::sendSystemNoteDialog(text, NoteTimeoutMs))
        Tavix::NoteBanner::show(text);
}

void ServiceKeeper::looked(bool running)
{
    if (running) {
        if (failureReported)
            tInfo() << "The background service runs again.";
        failureReported = false;
        startedService = false;
        retryDelayMs = CheckIntervalMs;
        timer->start(CheckIntervalMs);
        return;
    }
    if (startedService) {
        // Started RecheckDelayMs ago and still silent: tried again later, and later each time.
        if (!failureReported)
            tWarning() << "The background service does not run and could not be started; alarms do not ring "
                          "until it runs.";
        failureReported = true;
        startedService = false;
        timer->start(retryDelayMs);
        retryDelayMs = qMin(retryDelayMs * 2, int(MaxRetryDelayMs));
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
