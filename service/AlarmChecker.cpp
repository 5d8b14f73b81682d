#include "AlarmChecker.h"

#include "Alarm.h"
#include "Clock.h"
#include "DatabaseQuery.h"
#include "DateText.h"
#include "DueAlarms.h"
#include "FailureNotice.h"
#include "Field.h"
#include "LocalService.h"
#include "Paths.h"
#include "ServiceSettings.h"
#include "ShowSystemNote.h"
#include "StoreFullNotice.h"
#include "StoreHeldNotice.h"
#include "StoreSideFiles.h"
#include "SqliteConnector.h"
#include "StoreWatch.h"
#include "TavixLog.h"
#include "TaskTitle.h"
#include "Todo.h"
#include "UserFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>
#include <limits>

#include <malloc.h>

const QString AlarmChecker::LocalServiceName = QStringLiteral("TavixLocalService");

namespace {

const int SendTimeoutMs = 2000;
// The failure of a store that the checker cannot open.
const QString StoreClosedCause = QStringLiteral("store closed");
const QString StoreFollowCause = QStringLiteral("store follow");
const QString StoreOpenAgain = QStringLiteral("Tavix's alarms ring again: the task store is open.");
// How often a follow that waits for the former file looks again.
const int FollowRetryMs = 2000;
const int ShortestPassIntervalMs = 100;
// A sleep at least this long starts with the database cache given back: alarms close
// together keep it, since each of their passes would read it all again.
const int ReleaseCacheSleepMs = 10 * 60 * 1000;

// End-to-end tests that kill and restart the service many times shorten the passes with
// TAVIX_ALARM_PASS_MS; nothing else changes it.
int passIntervalMs()
{
    bool ok = false;
    const int fromEnvironment = qEnvironmentVariableIntValue("TAVIX_ALARM_PASS_MS", &ok);
    if (!ok || fromEnvironment < ShortestPassIntervalMs || fromEnvironment > AlarmChecker::PassIntervalMs)
        return AlarmChecker::PassIntervalMs;
    return fromEnvironment;
}

// An alarm left missed that the user moved, turned off or removed meanwhile rings again as
// any other once it is due: it is let go when the pass found it no longer at its time.
void forgetMoved(QMap<int, QDateTime>* leftMissed, const QList<DueAlarms::Entry>& due)
{
    for (auto it = leftMissed->begin(); it != leftMissed->end();) {
        const int todoId = it.key();
        const QDateTime time = it.value();
        const bool still = std::any_of(due.cbegin(), due.cend(), [todoId, time](const DueAlarms::Entry& entry) {
            return entry.todoId == todoId && entry.alarmTime == time;
        });
        it = still ? std::next(it) : leftMissed->erase(it);
    }
}

// What keeps the store file's own path from use (a pipe, a folder there); empty when nothing does.
QString unusableProblem()
{
    QString problem;
    if (Tavix::UserFile::isUsable(Tavix::Paths::databaseFile(), &problem, std::numeric_limits<qint64>::max()))
        return QString();
    return problem;
}

} // namespace

AlarmChecker::Copies::~Copies()
{
    // The alarm first: it leaves its task's list on the way, so the task does not free it.
    delete alarm;
    delete todo;
}

AlarmChecker::AlarmChecker()
    : QThread(nullptr)
    , timer(new QTimer(this))
    , settings(new ServiceSettings(this))
    , storeWatch(new StoreWatch(Tavix::Paths::databaseFile(), this))
    , ledger(Tavix::Paths::daemonStateFile())
{
    ledgerFound = ledger.load();
    openConnection();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, &AlarmChecker::connected_cb);
    connect(settings, &ServiceSettings::changed, this, &AlarmChecker::settingsChanged);
    connect(storeWatch, &StoreWatch::changed, this, &AlarmChecker::storeTouched);
    // The first pass as soon as the service runs: an alarm due now rings now.
    timer->start(0);
}

AlarmChecker::~AlarmChecker()
{
    stop();
    releaseShown();
    if (isRunning()) {
        quit();
        wait();
    }
}

void AlarmChecker::closeConnection()
{
    dueAlarms.reset();
    delete databaseQuery;
    databaseQuery = nullptr;
    query = nullptr;
    delete connector;
    connector = nullptr;
}

bool AlarmChecker::openConnection()
{
    // The follow of a replaced store opens the new file once it may.
    if (followWaiting)
        return false;
    if (connector && connector->isReady()) {
        switch (connector->checkSideFiles()) {
        case Tavix::SqliteConnector::SideFiles::Sound:
            Tavix::FailureNotice::ended(StoreClosedCause, StoreOpenAgain);
            return true;
        case Tavix::SqliteConnector::SideFiles::Refused:
            // No statement may meet what stands beside the store; the open connection waits.
            // What it is and where was logged when it was found.
            tellStoreClosed(QStringLiteral("something stands beside the task store"));
            return false;
        case Tavix::SqliteConnector::SideFiles::Renewed:
        case Tavix::SqliteConnector::SideFiles::Failed:
        case Tavix::SqliteConnector::SideFiles::Taken:
            // Its statements were made on the connection it had: all is made anew below.
            break;
        }
    }
    // What stands in the store file's place was told when the open met it: until something
    // else stands there, a pass only looks at the path.
    if (!unusableStore.isEmpty() && unusableProblem() == unusableStore)
        return false;
    closeConnection();
    QDir().mkpath(Tavix::Paths::userDataDir());
    connector = new Tavix::SqliteConnector(Tavix::Paths::databaseFile(), QStringLiteral("AlarmChecker"));
    // The main program owns the file's upkeep: the service never compacts it.
    connector->setVacuumOnClose(false);
    databaseQuery = new Tavix::DatabaseQuery(connector);
    if (!connector->isReady()) {
        unusableStore = unusableProblem();
        tellStoreClosed(connector->failureText());
        return false;
    }
    unusableStore.clear();
    Tavix::FailureNotice::ended(StoreClosedCause, StoreOpenAgain);
    query = connector->getQSqlQuery();
    dueAlarms = std::make_unique<DueAlarms>(*connector->getQSqlDatabase());
    return true;
}

void AlarmChecker::tellStoreClosed(const QString& reason)
{
    // Nobody reads the service's log: what keeps the store closed is told on screen, once
    // while it lasts.
    const QString sideFile = connector->sideFileRefused()
                                 ? Tavix::StoreSideFiles::problem(Tavix::Paths::databaseFile())
                                 : QString();
    Tavix::FailureNotice::failed(
        StoreClosedCause,
        sideFile.isEmpty()
            ? QStringLiteral("Tavix's alarms cannot ring: the task store cannot be opened (%1).")
                  .arg(connector->failureText())
            : QStringLiteral("Tavix's alarms cannot ring: the task store stays closed while %1. "
                             "Remove it, and the alarms ring again.")
                  .arg(sideFile),
        QStringLiteral("The alarm checker cannot use the database; alarms wait until it can: %1").arg(reason));
}

bool AlarmChecker::followReplacedStore()
{
    if (!connector || (!followWaiting && !connector->isFileReplaced()))
        return false;
    // A sync tool or a restored backup put another file in the store's place: the open
    // connection would go on reading and writing the former one, which nobody sees. The
    // statements made on the connection go before it does.
    dueAlarms.reset();
    delete databaseQuery;
    databaseQuery = nullptr;
    query = nullptr;
    followWaiting = connector->followReplacedFile() == Tavix::SqliteConnector::Follow::Waiting;
    storeWatch->watch();
    if (followWaiting) {
        Tavix::FailureNotice::failed(
            StoreFollowCause,
            QStringLiteral("Tavix's alarms wait: the task store was replaced by another file, but %1. They ring "
                           "again once that is over.")
                .arg(connector->failureText()),
            QStringLiteral("The task store was replaced by another file; the alarm checker opens it once nothing "
                           "of the former one can reach it (%1).")
                .arg(connector->failureText()));
        return false;
    }
    Tavix::FailureNotice::ended(StoreFollowCause, QString());
    tInfo() << "The task store was replaced by another file; the alarm checker follows the new one.";
    closeConnection();
    openConnection();
    return true;
}

void AlarmChecker::run()
{
    exec();
}

void AlarmChecker::connected_cb()
{
    wokenAt.invalidate();
    if (stopped)
        return;
    // Only a look at the file's size, time and node, for a watch the system refused.
    settings->sync();
    if (!settings->flag(ServiceSettings::EnableDaemonKey, true)) {
        settingsChanged();
        return;
    }
    followReplacedStore();
    if (openConnection())
        scanTasks();
    else
        ringKeptSnoozes();
    arm();
}

void AlarmChecker::settingsChanged()
{
    if (settings->flag(ServiceSettings::EnableDaemonKey, true))
        return;
    tInfo() << "The background service was turned off; it stops.";
    shutdown();
}

void AlarmChecker::wake()
{
    if (!firstPassDone || stopped)
        return; // the first pass is still to come
    const bool waiting = wokenAt.isValid();
    if (!waiting)
        wokenAt.start();
    const qint64 wait = wakeWaitMs();
    // A timer set sooner (an alarm due now) stays as it is, unless a wake set it.
    if (waiting || !timer->isActive() || timer->remainingTime() > wait)
        timer->start(int(wait));
}

qint64 AlarmChecker::wakeWaitMs() const
{
    return qBound<qint64>(0, WakeLatestMs - wokenAt.elapsed(), WakeSettleMs);
}

void AlarmChecker::storeTouched()
{
    if (!firstPassDone || stopped)
        return;
    if (followReplacedStore()) {
        wake();
        return;
    }
    if (!dueAlarms)
        return;
    // The service's own files beside the store, and its own answers already seen, change
    // nothing of what the timer was set for.
    const QString version = dueAlarms->fileVersion();
    if (!version.isEmpty() && version == armedVersion)
        return;
    wake();
}

int AlarmChecker::sleepMs() const
{
    return timer->isActive() ? timer->remainingTime() : -1;
}

void AlarmChecker::arm()
{
    if (stopped)
        return;
    // A shorter TAVIX_ALARM_PASS_MS caps the sleep for end-to-end tests.
    const int longest = passIntervalMs() < PassIntervalMs ? passIntervalMs() : MaxSleepMs;
    qint64 wait = longest;
    if (!query || !dueAlarms || !lastPassTime.isValid() || connector->sideFileRefused()) {
        // No database yet, or none that may be asked while something stands beside it:
        // try again soon.
        wait = qMin(longest, PassIntervalMs);
    } else if (!dueAgain.isEmpty()) {
        wait = 0;
    } else {
        // After the last pass's instant: whatever fell due since then rings at the next.
        QDateTime next;
        if (!dueAlarms->nextAfter(lastPassTime, &next))
            wait = qMin(longest, PassIntervalMs);
        else if (next.isValid())
            wait = qBound<qint64>(0, Tavix::Clock::currentDateTimeUtc().msecsTo(next), longest);
    }
    // A kept snooze rings at its time; what the store refused is offered again soon (and a
    // snooze whose time has come, which a pass could not ring yet, with it).
    const QDateTime now = Tavix::Clock::currentDateTimeUtc();
    for (const Held& answer : qAsConst(held)) {
        if (answer.answer.active && answer.answer.time > now)
            wait = qMin(wait, now.msecsTo(answer.answer.time));
    }
    if (!held.isEmpty() || (ledger.isUnsaved() && ledger.isStorable()))
        wait = qMin<qint64>(wait, qMin(longest, PassIntervalMs));
    // A write of the store that nobody told of is seen at the next look.
    storeWatch->watch();
    if (!storeWatch->isWatching()) {
        if (!watchReported)
            tWarning() << "The alarm checker cannot watch the store; it looks at it every"
                       << UnwatchedSleepMs / 1000 << "seconds instead.";
        watchReported = true;
        wait = qMin<qint64>(wait, UnwatchedSleepMs);
    } else {
        watchReported = false;
    }
    // A program that lets go of a replaced store's former file changes nothing at the path.
    if (followWaiting)
        wait = qMin<qint64>(wait, FollowRetryMs);
    // The version the timer's answer was found on: a commit that came after it is a change
    // to look at, even when it came before this line.
    armedVersion = dueAlarms ? dueAlarms->answeredVersion() : QString();
    // A wake that waits for a quiet store keeps its pass.
    if (wokenAt.isValid())
        wait = qMin(wait, wakeWaitMs());
    // Once the pass's work is done, not within it.
    if (wait >= ReleaseCacheSleepMs)
        QTimer::singleShot(0, this, &AlarmChecker::releaseCache);
    timer->start(int(wait));
}

void AlarmChecker::releaseCache()
{
    // During a long sleep the service needs none of the pages its pass read (a scan of every
    // alarm fills the page cache): the next pass reads them again from the file. The freed
    // heap goes back to the system.
    if (!connector || !connector->isReady())
        return;
    QSqlQuery shrink(*connector->getQSqlDatabase());
    if (!shrink.exec(QStringLiteral("PRAGMA shrink_memory")))
        tWarning() << "The alarm checker could not free its database cache:" << shrink.lastError().text();
    malloc_trim(0);
}

void AlarmChecker::scanTasks()
{
    const QDateTime now = Tavix::Clock::currentDateTimeUtc();
    const bool firstPass = !firstPassDone;
    if (firstPass)
        firstPassTime = now;
    const QDateTime windowStart = firstPassTime.addSecs(-DueWindowSecs);
    // What the last run had queued or shown, and what an answer left due, rings whatever
    // its time; so does everything from the window on.
    // What the ledger says was handled holds for the file it was kept on only: a store put
    // in its place while the service was off (or before it saw the change) holds alarms
    // that no pass looked at.
    const QString ledgerStore = ledger.storeNode();
    const bool ledgerFits = ledgerFound && (ledgerStore.isEmpty() || ledgerStore == storeNodeText());
    const QVector<int> ringAgain = firstPass && ledgerFits ? ledger.pendingTodoIds() + dueAgain : dueAgain;
    const QDateTime handledBefore = firstPass && ledgerFits ? ledger.handledUntil() : QDateTime();

    storeHeldAnswers();
    // A write above may have found the store replaced, and the new file unusable.
    if (!dueAlarms) {
        ringKeptSnoozes();
        return;
    }
    withdrawAnsweredMissed();
    QList<DueAlarms::Entry> due;
    const QVector<int> ringHeld = dueKeptSnoozes();
    const bool unbounded = firstPass || !ringAgain.isEmpty() || !ringHeld.isEmpty();
    if (!dueAlarms->select(unbounded ? QDateTime() : windowStart, now, &due)) {
        // The store cannot be read (another program holds it, for minutes maybe): a kept
        // snooze rings at its time all the same.
        ringKeptSnoozes();
        return;
    }
    StoreHeldNotice::freed();
    for (int todoId : ringAgain + ringHeld) {
        const bool stillDue = std::any_of(due.cbegin(), due.cend(),
                                          [todoId](const DueAlarms::Entry& entry) { return entry.todoId == todoId; });
        if (stillDue && !queue.contains(todoId))
            queue.append(todoId);
    }
    dueAgain.clear();
    forgetMoved(&leftMissed, due);
    int firstMissed = 0;
    for (const DueAlarms::Entry& entry : qAsConst(due)) {
        if (queue.contains(entry.todoId) || held.contains(entry.todoId) || leftMissed.contains(entry.todoId))
            continue;
        if (entry.alarmTime >= windowStart) {
            queue.append(entry.todoId);
        } else if (firstPass && (!handledBefore.isValid() || entry.alarmTime > handledBefore)) {
            if (++missedCount == 1)
                firstMissed = entry.todoId;
            missedAlarms.append({entry.todoId, entry.alarmTime});
        }
    }
    lastPassTime = now;
    // The ledger first: a kill between the two loses the note rather than telling it twice.
    saveLedger();
    if (firstPass) {
        reportMissed(missedCount, firstMissed);
        firstPassDone = true;
    }
    if (!queue.isEmpty() && !alarmShowing)
        nextActiveAlarm(false);
    tellWaiting();
}

QVector<int> AlarmChecker::dueKeptSnoozes() const
{
    // The row still holds the time shown and waits; the answer stays kept until the store
    // takes it. One left unanswered is left missed, as a snooze stored is.
    const QDateTime now = Tavix::Clock::currentDateTimeUtc();
    QVector<int> due;
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        if (it->answer.active && it->answer.time <= now && !leftMissed.contains(it.key()))
            due.append(it.key());
    }
    return due;
}

void AlarmChecker::ringKeptSnoozes()
{
    for (int todoId : dueKeptSnoozes()) {
        if (!queue.contains(todoId))
            queue.append(todoId);
    }
    if (!queue.isEmpty() && !alarmShowing)
        nextActiveAlarm(false);
    tellWaiting();
}

bool AlarmChecker::showKept(int todoId)
{
    const auto found = held.find(todoId);
    if (found == held.end() || !found->copies)
        return false;
    // The copies go to the window: an answer keeps them again, should the store refuse it too.
    shownTodo = found->copies->todo;
    shownAlarm = found->copies->alarm;
    found->copies->todo = nullptr;
    found->copies->alarm = nullptr;
    found->copies.reset();
    shown = found->row;
    alarmShowing = true;
    emit openAlarm(shownTodo, shownAlarm, queue.size() == 1);
    return true;
}

void AlarmChecker::keepUnanswered()
{
    if (!alarmShowing || queue.isEmpty() || queue.first() != shown.todoId)
        return;
    tInfo() << "The alarm" << shown.alarmId << "of task" << shown.todoId << "rang unanswered; it is left missed.";
    leftMissed.insert(shown.todoId, Tavix::DateText::parse(shown.storedTime));
}

QString AlarmChecker::storeNodeText() const
{
    return connector ? connector->openedNode().toText() : QString();
}

QVector<int> AlarmChecker::pendingTodoIds() const
{
    QVector<int> pending = queue;
    for (int todoId : dueAgain) {
        if (!pending.contains(todoId))
            pending.append(todoId);
    }
    return pending;
}

void AlarmChecker::saveLedger()
{
    if (lastPassTime.isValid())
        ledger.save(lastPassTime, pendingTodoIds(), storeNodeText());
}

void AlarmChecker::tellWaiting()
{
    const int waiting = alarmShowing ? qMax(0, queue.size() - 1) : 0;
    if (waiting == waitingTold)
        return;
    waitingTold = waiting;
    emit waitingChanged(waiting);
}

void AlarmChecker::reportMissed(int count, int firstMissedTodoId)
{
    if (count == 1) {
        missedNote = QStringLiteral("A reminder was triggered while Tavix's background service was off: \n")
                     + titleOf(firstMissedTodoId);
    } else if (count > 1) {
        missedNote = QString::number(count)
                     + QStringLiteral(" Tavix alarms were triggered while Tavix's background service was off.");
    } else {
        return;
    }
    if (!ledger.isStorable())
        missedNote += QStringLiteral("\nThe service cannot keep its state, so this list may repeat at the next start.");
    missedNoteId = showSystemNote(missedNote);
}

void AlarmChecker::withdrawAnsweredMissed()
{
    if (!missedNoteId)
        return;
    // An answer moves the alarm, turns it off or ends its task: it is no longer due at the
    // time it was missed.
    QList<DueAlarms::Entry> due;
    if (!dueAlarms->select(QDateTime(), firstPassTime.addSecs(-DueWindowSecs), &due))
        return;
    for (const DueAlarms::Entry& entry : qAsConst(due)) {
        if (missedAlarms.contains({entry.todoId, entry.alarmTime}))
            return;
    }
    withdrawNote(missedNoteId);
    missedNoteId = 0;
    missedAlarms.clear();
}

// The readable title of a task with its field values in place.
QString AlarmChecker::titleOf(int todoId)
{
    Tavix::Todo* todo = nullptr;
    if (!databaseQuery->getTodoById(&todo, todoId))
        return QString();
    TaskTitle::addFields(databaseQuery, todo);
    const QString title = todo->readableFormatString();
    delete todo;
    return title;
}

void AlarmChecker::nextActiveAlarm(bool dropHeadFirst)
{
    if (dropHeadFirst) {
        if (!queue.isEmpty())
            queue.removeFirst();
        alarmShowing = false;
        releaseShown();
        saveLedger();
    }
    while (!queue.isEmpty() && !alarmShowing) {
        // A kept snooze rings as it was answered, without a look at the store.
        if (showKept(queue.first()))
            break;
        if (!query)
            return;
        const int todoId = queue.first();
        Tavix::Todo* todo = nullptr;
        if (!databaseQuery->getTodoById(&todo, todoId) || todo->is_deleted) {
            delete todo;
            dropHead("its task is gone");
            continue;
        }
        int alarmId = 0;
        QString storedTime;
        Tavix::Alarm* alarm = nullptr;
        if (!dueAlarms->firstAlarmOf(todoId, &alarmId, &storedTime)
            || !databaseQuery->getAlarmById(&alarm, alarmId)) {
            delete todo;
            dropHead("its alarms are gone");
            continue;
        }
        if (todo->is_done || !alarm->is_active) {
            // The main program answered it meanwhile.
            delete alarm;
            delete todo;
            queue.removeFirst();
            continue;
        }
        // The window tells the task's title as it reads now ("Tomorrow" a day later is "Today").
        TaskTitle::addFields(databaseQuery, todo);
        shownTodo = todo;
        shownAlarm = alarm;
        shown = Shown{todoId, alarmId, storedTime, alarm->is_active, todo->is_done};
        alarmShowing = true;
        emit openAlarm(todo, alarm, queue.size() == 1);
    }
    tellWaiting();
}

void AlarmChecker::dropHead(const char* reason)
{
    tWarning() << "A queued alarm of task" << queue.first() << "is dropped:" << reason;
    queue.removeFirst();
}

void AlarmChecker::releaseShown()
{
    // The alarm first: it leaves its task's list on the way, so the task does not free it.
    delete shownAlarm;
    delete shownTodo;
    shownAlarm = nullptr;
    shownTodo = nullptr;
}

void AlarmChecker::updateTodoAlarm(Tavix::Todo* todo, Tavix::Alarm* alarm)
{
    if (!todo || !alarm)
        return;
    const Answer answer{todo->todo_id, alarm->alarm_id, alarm->alarmTime(Tavix::Utc), alarm->is_active,
                        todo->is_done};
    held.remove(answer.todoId);
    const Stored result = storeAnswer(shown, answer);
    if (result == Stored::Changed) {
        tWarning() << "The alarm" << alarm->alarm_id << "of task" << todo->todo_id
                   << "was changed while it was shown; the answer is dropped.";
        return;
    }
    if (result == Stored::Failed) {
        // Kept until the store takes it; meanwhile a snooze still rings at its time.
        tWarning() << "The answer to the alarm" << alarm->alarm_id << "of task" << todo->todo_id
                   << "is kept by the service until the store takes it.";
        Held kept{shown, answer, nullptr};
        // It rings with the copies it was given on: the store may not even be read then.
        if (todo == shownTodo && alarm == shownAlarm) {
            kept.copies = std::make_shared<Copies>(shownTodo, shownAlarm);
            shownTodo = nullptr;
            shownAlarm = nullptr;
        }
        held.insert(answer.todoId, kept);
    } else {
        tInfo().noquote() << QStringLiteral("The alarm %1 of task %2 was answered: %3.")
                                 .arg(answer.alarmId)
                                 .arg(answer.todoId)
                                 .arg(answer.done ? QStringLiteral("done")
                                                  : answer.active ? QStringLiteral("again at %1").arg(Tavix::DateText::format(answer.time))
                                                                  : QStringLiteral("off"));
        // A snooze that lands in the past rings again at the next pass, or after a restart.
        if (answer.active && answer.time <= Tavix::Clock::currentDateTimeUtc() && !dueAgain.contains(answer.todoId))
            dueAgain.append(answer.todoId);
    }
    bool done = todo->is_done;
    if (result == Stored::Written)
        readDoneFlag(todo->todo_id, &done);
    sendUpdate(todo, alarm, done);
    // A snooze may be the next alarm now.
    if (firstPassDone)
        arm();
}

AlarmChecker::Stored AlarmChecker::storeAnswer(const Shown& row, const Answer& answer)
{
    // Into the file that stands at the store's path now.
    if (followReplacedStore())
        QTimer::singleShot(0, this, &AlarmChecker::wake);
    if (!query) {
        tError() << "QSqlQuery not initialized!";
        tWarning() << "Error occured while updating the alarm!";
        return Stored::Failed;
    }
    connector->startTransaction();
    bool matched = true;
    bool stored = storeAlarmState(row, answer, &matched);
    // A full disk and a store held by another program are told once, on their own.
    const auto told = [] { return Tavix::StoreFullNotice::isFull() || StoreHeldNotice::isHeld(); };
    if (!stored && !told())
        tWarning() << "Error occured while updating the alarm!";
    if (!matched) {
        connector->rollbackTransaction();
        return Stored::Changed;
    }
    if (stored && !storeTodoState(row, answer)) {
        if (!told())
            tWarning() << "Error occured while updating the todo!";
        stored = false;
    }
    if (stored && !connector->endTransaction()) {
        const QSqlError error = connector->getQSqlDatabase()->lastError();
        if (!Tavix::StoreFullNotice::refused(error) && !StoreHeldNotice::refused(error))
            tError() << "The answer to an alarm could not be committed:" << error.text();
        stored = false;
    }
    if (!stored) {
        connector->rollbackTransaction();
    } else {
        Tavix::StoreFullNotice::written();
        StoreHeldNotice::freed();
    }
    return stored ? Stored::Written : Stored::Failed;
}

// Offers the store each answer it refused before; those it takes (or that no longer fit
// their row) are let go.
void AlarmChecker::storeHeldAnswers()
{
    for (auto it = held.begin(); it != held.end();) {
        const Stored result = storeAnswer(it->row, it->answer);
        if (result == Stored::Failed) {
            // Held by another program, the store would make each of the others wait in vain.
            if (StoreHeldNotice::isHeld())
                break;
            ++it;
            continue;
        }
        if (result == Stored::Written) {
            tInfo() << "The kept answer to the alarm" << it->answer.alarmId << "of task" << it->answer.todoId
                    << "is stored.";
            // Its snooze may be showing: the row now holds what the next answer to it must find.
            if (alarmShowing && shown.todoId == it->answer.todoId && shown.alarmId == it->answer.alarmId)
                shown = Shown{shown.todoId, shown.alarmId, Tavix::DateText::format(it->answer.time),
                              it->answer.active, it->answer.done};
            // Its snooze rang unanswered while kept: the row now holds the time it rang at.
            const auto missed = leftMissed.find(it->answer.todoId);
            if (missed != leftMissed.end() && missed.value() == Tavix::DateText::parse(it->row.storedTime))
                missed.value() = it->answer.time;
        }
        else
            tWarning() << "The kept answer to the alarm" << it->answer.alarmId << "of task" << it->answer.todoId
                       << "is dropped: the alarm was changed meanwhile.";
        it = held.erase(it);
    }
}

void AlarmChecker::sendUpdate(Tavix::Todo* todo, Tavix::Alarm* alarm, bool done)
{
    const QByteArray message = "UPDATE_TODO_ALARM " + QByteArray::number(todo->todo_id) + ' '
                               + QByteArray::number(alarm->alarm_id) + ' ' + (done ? '1' : '0') + ' '
                               + (alarm->is_active ? '1' : '0') + ' '
                               + QByteArray::number(alarm->alarmTime(Tavix::Utc).toSecsSinceEpoch()) + "\r\n";
    LocalService::sendCommand(LocalServiceName, message, SendTimeoutMs);
}

bool AlarmChecker::storeTodoState(const Shown& row, const Answer& answer)
{
    // Only Done changes the task; any other answer leaves its row alone.
    if (answer.todoId != row.todoId || answer.done == row.done)
        return true;
    query->prepare(QStringLiteral("UPDATE TODO_PROJECT SET is_done = :is_done, last_mod_date = :last_mod_date "
                                  "WHERE todo_id = :todo_id AND is_deleted = 0"));
    query->bindValue(QStringLiteral(":last_mod_date"), Tavix::DateText::format(Tavix::Clock::currentDateTimeUtc()));
    query->bindValue(QStringLiteral(":is_done"), answer.done);
    query->bindValue(QStringLiteral(":todo_id"), answer.todoId);
    query->exec();
    return reportQueryError();
}

bool AlarmChecker::storeAlarmState(const Shown& row, const Answer& answer, bool* matched)
{
    if (answer.alarmId != row.alarmId) {
        tWarning() << "The alarm" << answer.alarmId << "is not the one shown; nothing is written.";
        *matched = false;
        return true;
    }
    // Only what the answer changed, and only where the row still holds what was shown.
    QStringList columns{QStringLiteral("last_mod_date = :last_mod_date")};
    const QString time = Tavix::DateText::format(answer.time);
    const bool timeChanged = Tavix::DateText::parse(row.storedTime) != answer.time;
    if (timeChanged)
        columns << QStringLiteral("alarm_time = :alarm_time");
    if (answer.active != row.active)
        columns << QStringLiteral("is_active = :is_active");
    query->prepare(QStringLiteral("UPDATE ALARM SET %1 WHERE alarm_id = :alarm_id AND alarm_time = :shown "
                                  "AND is_active = 1 AND is_deleted = 0")
                       .arg(columns.join(QStringLiteral(", "))));
    query->bindValue(QStringLiteral(":alarm_id"), answer.alarmId);
    query->bindValue(QStringLiteral(":last_mod_date"), Tavix::DateText::format(Tavix::Clock::currentDateTimeUtc()));
    if (timeChanged)
        query->bindValue(QStringLiteral(":alarm_time"), time);
    if (answer.active != row.active)
        query->bindValue(QStringLiteral(":is_active"), answer.active);
    query->bindValue(QStringLiteral(":shown"), row.storedTime);
    query->exec();
    const bool ok = reportQueryError();
    *matched = !ok || query->numRowsAffected() > 0;
    return ok;
}

bool AlarmChecker::reportQueryError()
{
    const QSqlError error = query->lastError();
    if (error.type() == QSqlError::NoError)
        return true;
    // A full disk is one failure, told once, however many answers it refuses; so is a store
    // that another program holds.
    if (Tavix::StoreFullNotice::refused(error) || StoreHeldNotice::refused(error))
        return false;
    tError() << "Error occured while modifying the database: ";
    tError() << "\"" + error.text() + "\"";
    tError() << "\"" + query->lastQuery() + "\"";
    return false;
}

bool AlarmChecker::readDoneFlag(int todoId, bool* done)
{
    if (!query)
        return false;
    query->prepare(QStringLiteral("SELECT is_done FROM TODO_PROJECT WHERE todo_id = :todo_id"));
    query->bindValue(QStringLiteral(":todo_id"), todoId);
    const bool found = query->exec() && query->next();
    if (found)
        *done = query->value(0).toBool();
    query->finish();
    return found;
}

void AlarmChecker::shutdown()
{
    stop();
    exit(0);
    QCoreApplication::exit(0);
}

void AlarmChecker::stop()
{
    stopped = true;
    disconnect(timer, &QTimer::timeout, this, &AlarmChecker::connected_cb);
    timer->stop();
    closeConnection();
}
