#include "TaskInstancer.h"

#include "AlarmChecker.h"
#include "Clock.h"
#include "FailureNotice.h"
#include "InstancingRun.h"
#include "LocalService.h"
#include "Paths.h"
#include "PoolOwnerLock.h"
#include "ProcessLock.h"
#include "StoreSideFiles.h"
#include "TavixLog.h"

#include <QTimer>

const QByteArray TaskInstancer::Command = QByteArrayLiteral("START_TASK_INSTANCING\r\n");

namespace {

const int SendTimeoutMs = 2000;
// How often the store's owner is looked at while a run reads.
const int OwnerWatchMs = 100;
// How long a run that writes is given to end with the service.
const int WriteEndWaitMs = 30000;
// The failure of instancing, whatever keeps the store from it.
const QString RecurrencesCause = QStringLiteral("recurrences");
const char* const HeldByMainProgram = "The store is held by the main program; it instances the recurrences.";

} // namespace

TaskInstancer::TaskInstancer(const QString& program, QObject* parent)
    : QObject(parent)
    , program(program)
    , timer(new QTimer(this))
    , retry(new QTimer(this))
    , ownerWatch(new QTimer(this))
{
    retry->setSingleShot(true);
    connect(retry, &QTimer::timeout, this, &TaskInstancer::instanceTasks);
    ownerWatch->setInterval(OwnerWatchMs);
    connect(ownerWatch, &QTimer::timeout, this, &TaskInstancer::watchOwner);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, &TaskInstancer::dayCheck);
    instanceTasks();
    armForMidnight();
}

TaskInstancer::~TaskInstancer()
{
    if (!run)
        return;
    // A run that still reads is let go of; one that writes ends its write first.
    disconnect(run, nullptr, this, nullptr);
    if (!runWrites)
        run->kill();
    run->waitForFinished(runWrites ? WriteEndWaitMs : SendTimeoutMs);
}

int TaskInstancer::sleepMs() const
{
    return timer->isActive() ? timer->remainingTime() : -1;
}

void TaskInstancer::dayCheck()
{
    const QDateTime now = Tavix::Clock::currentDateTimeUtc();
    // A clock set back by a day or more also makes a run. A run still to be retried
    // comes with the retry.
    if (!retry->isActive()
        && (!lastRun.isValid() || lastRun.toLocalTime().date() != now.toLocalTime().date()
            || qAbs(lastRun.secsTo(now)) >= RunIntervalSecs))
        instanceTasks();
    armForMidnight();
}

void TaskInstancer::armForMidnight()
{
    const QDateTime now = Tavix::Clock::currentDateTime();
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0));
    // A little past it, so that the date has changed when the timer comes; never a short
    // round of timers, whatever the zone makes of midnight.
    const qint64 wait = midnight.isValid() ? now.msecsTo(midnight) + 5 : MaxSleepMs;
    timer->start(int(qBound<qint64>(1000, wait, MaxSleepMs)));
}

void TaskInstancer::instanceTasks()
{
    // The run that goes on ends with an outcome of its own.
    if (run)
        return;
    const QDateTime startedAt = Tavix::Clock::currentDateTimeUtc();
    if (LocalService::sendCommand(AlarmChecker::LocalServiceName, Command, SendTimeoutMs)) {
        ranAt(startedAt);
        return;
    }
    const Tavix::ProcessLock::State owner = Tavix::ProcessLock::probe(Tavix::Paths::poolOwnerLockFile());
    if (owner == Tavix::ProcessLock::State::Held) {
        waitForMainProgram();
        return;
    }
    if (owner == Tavix::ProcessLock::State::Blocked) {
        Tavix::PoolOwnerLock lock;
        lock.tryLock(0); // tells, once, what keeps the lock file from use
        retry->start(RetryDelayMs);
        return;
    }
    // A file that keeps the store closed is told by the alarm checker, once: a run would
    // say it again at each try.
    QString blocked;
    if (!Tavix::StoreSideFiles::vet(Tavix::Paths::databaseFile(), &blocked)) {
        Tavix::FailureNotice::failed(RecurrencesCause, QString(),
                                     QStringLiteral("The recurrences could not be instanced; the service tries "
                                                    "again later."));
        retry->start(RetryDelayMs);
        return;
    }
    startRun(startedAt);
}

void TaskInstancer::startRun(const QDateTime& startedAt)
{
    runStartedAt = startedAt;
    askedForMs = 0;
    askedOnce = false;
    runWrites = false;
    runEndedForMainProgram = false;
    run = new QProcess(this);
    run->setProgram(program);
    run->setArguments({QString::fromLatin1(InstancingRun::Argument)});
    // The run instances up to the service's now.
    run->setProcessEnvironment(Tavix::Clock::childEnvironment());
    run->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(run, &QProcess::readyReadStandardOutput, this, [this] {
        if (run->readAllStandardOutput().contains(InstancingRun::Writing.trimmed())) {
            runWrites = true;
            ownerWatch->stop();
        }
    });
    connect(run, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, &TaskInstancer::runEnded);
    connect(run, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            tWarning().noquote() << QStringLiteral("The service cannot start %1 to instance the recurrences: %2")
                                        .arg(program, run->errorString());
            runEnded(-1, QProcess::CrashExit);
        }
    });
    run->start(QIODevice::ReadOnly);
    ownerWatch->start();
}

void TaskInstancer::watchOwner()
{
    if (!run || runWrites) {
        ownerWatch->stop();
        return;
    }
    if (Tavix::ProcessLock::probe(Tavix::Paths::poolOwnerLockFile()) != Tavix::ProcessLock::State::Held)
        return;
    // A main program loads the store: the run's work is its own now, none of it done twice.
    ownerWatch->stop();
    runEndedForMainProgram = true;
    run->kill();
}

void TaskInstancer::runEnded(int exitCode, QProcess::ExitStatus status)
{
    ownerWatch->stop();
    if (!run)
        return;
    run->disconnect(this);
    run->deleteLater();
    run = nullptr;
    const int outcome = status == QProcess::NormalExit ? exitCode : -1;
    if (runEndedForMainProgram || outcome == InstancingRun::LeftToMainProgram) {
        waitForMainProgram();
        return;
    }
    if (outcome == InstancingRun::Instanced) {
        Tavix::FailureNotice::ended(RecurrencesCause, QStringLiteral("The recurrences are instanced again."));
        ranAt(runStartedAt);
        return;
    }
    if (outcome == InstancingRun::StoreChanged) {
        tInfo() << "The store changed while the service read it; the recurrences are instanced a little later.";
    } else {
        Tavix::FailureNotice::failed(RecurrencesCause, QString(),
                                     QStringLiteral("The recurrences could not be instanced; the service tries "
                                                    "again later."));
    }
    retry->start(RetryDelayMs);
}

void TaskInstancer::waitForMainProgram()
{
    // Asked as soon as it answers: it answers once its store is loaded.
    if (!heldTold)
        tInfo() << HeldByMainProgram;
    heldTold = true;
    // The first time at once: a main program that listens already reads the command as
    // soon as its store is loaded.
    const int delay = !askedOnce ? 0 : askedForMs < AskWhileStartingMs ? FirstAskDelayMs : RetryDelayMs;
    askedOnce = true;
    askedForMs += delay;
    retry->start(delay);
}

void TaskInstancer::ranAt(const QDateTime& startedAt)
{
    retry->stop();
    askedForMs = 0;
    askedOnce = false;
    heldTold = false;
    lastRun = startedAt;
    emit instanced();
}
