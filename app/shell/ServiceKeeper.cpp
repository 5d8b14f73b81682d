#include "ServiceKeeper.h"

#include "Config.h"
#include "LockReleaseWatch.h"
#include "NoteBanner.h"
#include "Paths.h"
#include "ReadableSettings.h"
#include "ServiceProbe.h"
#include "SettingsReader.h"
#include "SystemNote.h"
#include "TavixLog.h"

#include <QTimer>

#include <cerrno>
#include <csignal>

namespace {

// The longest wait of the GUI thread for the note service.
const int NoteTimeoutMs = 1000;

} // namespace

ServiceKeeper::ServiceKeeper(QObject* parent)
    : QObject(parent)
    , timer(new QTimer(this))
    , lockWatch(new LockReleaseWatch(this))
    , wanted(Config::instance()->enableDaemon)
{
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &ServiceKeeper::check);
    connect(Config::instance(), &Config::saved, this, &ServiceKeeper::settingsSaved);
    connect(lockWatch, &LockReleaseWatch::released, this, [this] {
        if (stopped)
            return;
        timer->stop();
        check();
    });
}

ServiceKeeper::~ServiceKeeper() = default;

void ServiceKeeper::start()
{
    retryDelayMs = CheckIntervalMs;
    startedService = false;
    stopped = false;
    timer->start(FirstCheckDelayMs);
}

void ServiceKeeper::stop()
{
    stopped = true;
    timer->stop();
}

void ServiceKeeper::settingsSaved()
{
    const bool on = Config::instance()->enableDaemon;
    if (on == wanted)
        return;
    wanted = on;
    // Turned off, the service reads the file and ends by itself; turned on, it is started
    // at once, as the settings' question says.
    timer->stop();
    if (wanted && !stopped) {
        retryDelayMs = CheckIntervalMs;
        offReported = false;
        check();
    }
}

void ServiceKeeper::check()
{
    // Turned off: nothing to look at until it is turned on again.
    if (!wanted) {
        startedService = false;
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
        // Nothing to do until its lock goes.
        if (!lockWatch->watch(Tavix::Paths::daemonLockFile()))
            timer->start(CheckIntervalMs);
        return;
    }
    if (startedService) {
        // Still coming up on a busy machine: it is given its time.
        startWaitedMs += RecheckDelayMs;
        if (startedPid > 0 && startWaitedMs < StartWaitMs && (::kill(pid_t(startedPid), 0) == 0 || errno == EPERM)) {
            timer->start(RecheckDelayMs);
            return;
        }
        // Started and gone, or silent for too long: tried again later, and later each time.
        if (!failureReported)
            tWarning() << "The background service does not run and could not be started; alarms do not ring "
                          "until it runs.";
        failureReported = true;
        startedService = false;
        timer->start(retryDelayMs);
        retryDelayMs = qMin(retryDelayMs * 2, int(MaxRetryDelayMs));
        return;
    }
    if (!serviceReadsOn()) {
        // The choice is not in the file yet (or the file cannot be written): a service
        // started now would read "off" and end at once.
        if (!offReported)
            tInfo() << "The background service is off in the settings file; Tavix does not start it.";
        offReported = true;
        timer->start(CheckIntervalMs);
        return;
    }
    offReported = false;
    tInfo() << "The background service does not run; Tavix starts it.";
    QString why;
    startedPid = 0;
    startWaitedMs = 0;
    startedService = ServiceProbe::startService(&why, &startedPid);
    if (!startedService && !failureReported) {
        tWarning().noquote() << QStringLiteral("The background service cannot be started (%1); alarms do not ring "
                                               "until it runs.")
                                    .arg(why);
        failureReported = true;
    }
    timer->start(startedService ? RecheckDelayMs : CheckIntervalMs);
}

bool ServiceKeeper::serviceReadsOn()
{
    const ReadableSettings file(Tavix::Paths::settingsFile());
    return SettingsReader(file.settings(), false).flag(QStringLiteral("EnableDaemon"), true);
}
