#include "AlarmChecker.h"

#include "Alarm.h"
#include "Clock.h"
#include "DatabaseQuery.h"
#include "DateText.h"
#include "DueAlarms.h"
#include "Field.h"
#include "LocalService.h"
#include "Paths.h"
#include "ServiceSettings.h"
#include "ShowSystemNote.h"
#include "SqliteConnector.h"
#include "TavixLog.h"
#include "Todo.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>

#include <malloc.h>

const QString AlarmChecker::LocalServiceName = QStringLiteral("TavixLocalService");

namespace {

const int SendTimeoutMs = 2000;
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

} // namespace

AlarmChecker::AlarmChecker()
    : QThread(nullptr)
    , timer(new QTimer(this))
    , settings(new ServiceSettings(this))
    , ledger(Tavix::Paths::daemonStateFile())
{
    ledgerFound = ledger.load();
    openConnection();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, &AlarmChecker::connected_cb);
    connect(settings, &ServiceSettings::changed, this, &AlarmChecker::settingsChanged);
    timer->start(passIntervalMs());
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

bool AlarmChecker::openConnection()
{
    if (connector && connector->isReady())
        return true;
    dueAlarms.reset();
    delete databaseQuery;
    delete connector;
    databaseQuery = nullptr;
    query = nullptr;
    QDir().mkpath(Tavix::Paths::userDataDir());
    connector = new Tavix::SqliteConnector(Tavix::Paths::databaseFile(), QStringLiteral("AlarmChecker"));
    // The main program owns the file's upkeep: the service never compacts it.
    connector->setVacuumOnClose(false);
    databaseQuery = new Tavix::DatabaseQuery(connector);
    if (!connector->isReady()) {
        if (!connectionReported)
            tError() << "The alarm checker cannot use the database; alarms wait until it can:"
                     << qPrintable(connector->failureText());
        connectionReported = true;
        return false;
    }
    connectionReported = false;
    query = connector->getQSqlQuery();
    dueAlarms = std::make_unique<DueAlarms>(*connector->getQSqlDatabase());
    return true;
}

void AlarmChecker::run()
{
    exec();
}

void AlarmChecker::connected_cb()
{
    if (stopped)
        return;
    // Only a look at the file's size, time and node, for a watch the system refused.
    settings->sync();
    if (!settings->flag(ServiceSettings::EnableDaemonKey, true)) {
        settingsChanged();
        return;
    }
    if (openConnection())
        scanTasks();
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
    timer->start(0);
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
    if (!query || !dueAlarms || !lastPassTime.isValid()) {
        wait = qMin(longest, PassIntervalMs); // no database yet: try again soon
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
    const QVector<int> ringAgain = firstPass && ledgerFound ? ledger.pendingTodoIds() + dueAgain : dueAgain;
    const QDateTime handledBefore = firstPass && ledgerFound ? ledger.handledUntil() : QDateTime();

    QList<DueAlarms::Entry> due;
    const bool unbounded = firstPass || !ringAgain.isEmpty();
    if (!dueAlarms->select(unbounded ? QDateTime() : windowStart, now, &due))
        return;
    for (int todoId : ringAgain) {
        const bool stillDue = std::any_of(due.cbegin(), due.cend(),
                                          [todoId](const DueAlarms::Entry& entry) { return entry.todoId == todoId; });
        if (stillDue && !queue.contains(todoId))
            queue.append(todoId);
    }
    dueAgain.clear();
    int firstMissed = 0;
    for (const DueAlarms::Entry& entry : qAsConst(due)) {
        if (queue.contains(entry.todoId))
            continue;
        if (entry.alarmTime >= windowStart) {
            queue.append(entry.todoId);
        } else if (firstPass && (!handledBefore.isValid() || entry.alarmTime > handledBefore)) {
            if (++missedCount == 1)
                firstMissed = entry.todoId;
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
        ledger.save(lastPassTime, pendingTodoIds());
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
        showSystemNote(missedNote);
    } else if (count > 1) {
        missedNote = QString::number(count)
                     + QStringLiteral(" Tavix alarms were triggered while Tavix's background service was off.");
        showSystemNote(missedNote);
    }
}

// The readable title of a task with its field values in place.
QString AlarmChecker::titleOf(int todoId)
{
    Tavix::Todo* todo = nullptr;
    if (!databaseQuery->getTodoById(&todo, todoId))
        return QString();
    QList<Tavix::Field*> fields;
    databaseQuery->selectFieldByTodoId(&fields, todoId);
    for (Tavix::Field* field : qAsConst(fields)) {
        if (field->is_deleted)
            delete field;
        else
            todo->addField(field);
    }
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
    if (!query) {
        if (!storeTodoState(todo))
            tWarning() << "Error occured while updating the todo!";
        if (!storeAlarmState(alarm, nullptr))
            tWarning() << "Error occured while updating the alarm!";
        sendUpdate(todo, alarm, todo->is_done);
        return;
    }
    connector->startTransaction();
    bool matched = true;
    if (!storeAlarmState(alarm, &matched))
        tWarning() << "Error occured while updating the alarm!";
    if (!matched) {
        connector->rollbackTransaction();
        tWarning() << "The alarm" << alarm->alarm_id << "of task" << todo->todo_id
                   << "was changed while it was shown; the answer is dropped.";
        return;
    }
    if (!storeTodoState(todo))
        tWarning() << "Error occured while updating the todo!";
    connector->endTransaction();
    // A snooze that lands in the past rings again at the next pass, or after a restart.
    if (alarm->is_active && alarm->alarmTime(Tavix::Utc) <= Tavix::Clock::currentDateTimeUtc()
        && !dueAgain.contains(todo->todo_id))
        dueAgain.append(todo->todo_id);
    bool done = todo->is_done;
    readDoneFlag(todo->todo_id, &done);
    sendUpdate(todo, alarm, done);
    // A snooze may be the next alarm now.
    if (firstPassDone)
        arm();
}

void AlarmChecker::sendUpdate(Tavix::Todo* todo, Tavix::Alarm* alarm, bool done)
{
    const QByteArray message = "UPDATE_TODO_ALARM " + QByteArray::number(todo->todo_id) + ' '
                               + QByteArray::number(alarm->alarm_id) + ' ' + (done ? '1' : '0') + ' '
                               + (alarm->is_active ? '1' : '0') + ' '
                               + QByteArray::number(alarm->alarmTime(Tavix::Utc).toSecsSinceEpoch()) + "\r\n";
    LocalService::sendCommand(LocalServiceName, message, SendTimeoutMs);
}

bool AlarmChecker::storeTodoState(Tavix::Todo* todo)
{
    if (!query) {
        tError() << "QSqlQuery not initialized!";
        return false;
    }
    // Only Done changes the task; any other answer leaves its row alone.
    if (todo->todo_id != shown.todoId || todo->is_done == shown.done)
        return true;
    query->prepare(QStringLiteral("UPDATE TODO_PROJECT SET is_done = :is_done, last_mod_date = :last_mod_date "
                                  "WHERE todo_id = :todo_id AND is_deleted = 0"));
    query->bindValue(QStringLiteral(":last_mod_date"), Tavix::DateText::format(Tavix::Clock::currentDateTimeUtc()));
    query->bindValue(QStringLiteral(":is_done"), todo->is_done);
    query->bindValue(QStringLiteral(":todo_id"), todo->todo_id);
    query->exec();
    return reportQueryError();
}

bool AlarmChecker::storeAlarmState(Tavix::Alarm* alarm, bool* matched)
{
    if (!query) {
        tError() << "QSqlQuery not initialized!";
        return false;
    }
    if (alarm->alarm_id != shown.alarmId) {
        tWarning() << "The alarm" << alarm->alarm_id << "is not the one shown; nothing is written.";
        if (matched)
            *matched = false;
        return true;
    }
    // Only what the answer changed, and only where the row still holds what was shown.
    QStringList columns{QStringLiteral("last_mod_date = :last_mod_date")};
    const QString time = Tavix::DateText::format(alarm->alarmTime(Tavix::Utc));
    const bool timeChanged = Tavix::DateText::parse(shown.storedTime) != alarm->alarmTime(Tavix::Utc);
    if (timeChanged)
        columns << QStringLiteral("alarm_time = :alarm_time");
    if (alarm->is_active != shown.active)
        columns << QStringLiteral("is_active = :is_active");
    query->prepare(QStringLiteral("UPDATE ALARM SET %1 WHERE alarm_id = :alarm_id AND alarm_time = :shown "
                                  "AND is_active = 1 AND is_deleted = 0")
                       .arg(columns.join(QStringLiteral(", "))));
    query->bindValue(QStringLiteral(":alarm_id"), alarm->alarm_id);
    query->bindValue(QStringLiteral(":last_mod_date"), Tavix::DateText::format(Tavix::Clock::currentDateTimeUtc()));
    if (timeChanged)
        query->bindValue(QStringLiteral(":alarm_time"), time);
    if (alarm->is_active != shown.active)
        query->bindValue(QStringLiteral(":is_active"), alarm->is_active);
    query->bindValue(QStringLiteral(":shown"), shown.storedTime);
    query->exec();
    const bool ok = reportQueryError();
    if (matched)
        *matched = !ok || query->numRowsAffected() > 0;
    return ok;
}

bool AlarmChecker::reportQueryError()
{
    const QSqlError error = query->lastError();
    if (error.type() == QSqlError::NoError)
        return true;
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
    dueAlarms.reset();
    delete databaseQuery;
    databaseQuery = nullptr;
    query = nullptr;
    delete connector;
    connector = nullptr;
}
