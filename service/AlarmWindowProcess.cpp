/*
 * Keeps one alarm on screen through a child process and carries the answer back to the task.
 * alarmSignalReceived() stores the alarm, starts the program if none runs and sends the alarm; the
 * program's lines come back through readEvents() and event() to answer(). A timer drives
 * checkAnswer(), and a program that ends leads to ended(), which starts another or hands the alarm
 * to unshown. showing says whether an answer is still awaited, shown numbers the alarm, and
 * stopping bars new starts.
 */
#include "AlarmWindowProcess.h"

#include "AlarmAnswer.h"
#include "AlarmTitle.h"
#include "AlarmWindowProtocol.h"
#include "EndingPrograms.h"
#include "Paths.h"
#include "ServiceSettings.h"
#include "SilentProgram.h"
#include "TavixLog.h"
#include "UnshownAlarm.h"

#include <QDir>
#include <QProcess>
#include <QTimer>

namespace {

const QString WindowProgramFile = QStringLiteral("tavix-alarmwindow");

} // namespace

QString AlarmWindowProcess::program()
{
    return QDir(Tavix::Paths::libraryDir()).filePath(WindowProgramFile);
}

AlarmWindowProcess::AlarmWindowProcess(QObject* parent)
    : QObject(parent)
    , watch(new QTimer(this))
    , unshown(new UnshownAlarm(this))
{
    watch->setInterval(PingIntervalMs);
    connect(watch, &QTimer::timeout, this, &AlarmWindowProcess::checkAnswer);
    // Nobody answered: nothing is written, and the alarm stays where it was, missed.
    connect(unshown, &UnshownAlarm::ended, this, [this] {
        // Cleared before the signals: a slot may deliver the next alarm directly, which sets it
        // again.
        showing = false;
        emit unanswered();
        emit nextAlarm(true);
    });
}

AlarmWindowProcess::~AlarmWindowProcess()
{
    // The program ends when its input closes, and stops its ringing first; it is not waited for.
    if (process)
        EndingPrograms::letGo(process, EndGraceMs);
}

qint64 AlarmWindowProcess::processId() const
{
    return process ? process->processId() : 0;
}

void AlarmWindowProcess::alarmSignalReceived(Tavix::Todo* newTodo, Tavix::Alarm* newAlarm, bool isLast)
{
    if (!newTodo) {
        tWarning() << "Todo is NULL";
        return;
    }
    if (!newAlarm) {
        tWarning() << "Todo has no alarms";
        return;
    }
    todo = newTodo;
    alarm = newAlarm;
    last = isLast;
    // The loaded alarm already holds its instant: linking must not move it.
    alarm->setTodo(todo, Tavix::KeepInstant);
    // A new number for each alarm lets event() reject late answers: with 5 on screen, an answer
    // for 4 is ignored.
    ++shown;
    unshown->stop();
    showing = true;
    restarts = 0;
    heard.start();
    watch->start();
    // A start that fails at once may already have cleared process; showAlarm() then sends nothing.
    if (!process)
        startProgram();
    showAlarm();
}

void AlarmWindowProcess::waitingChanged(int count)
{
    waiting = count;
    if (process)
        send(AlarmWindowProtocol::line({AlarmWindowProtocol::Waiting, QByteArray::number(count)}));
}

void AlarmWindowProcess::startProgram()
{
    if (stopping)
        return;
    // An unfinished line of the previous program must not run into the new one's first.
    events.clear();
    ready = false;
    heard.start();
    process = new QProcess(this);
    process->setProgram(program());
    // Its warnings go where the service's go.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The lambdas compare this with process, so a signal from a program already replaced is
    // ignored.
    QProcess* started = process;
    connect(process, &QProcess::readyReadStandardOutput, this, &AlarmWindowProcess::readEvents);
    connect(process, &QProcess::errorOccurred, this, [this, started](QProcess::ProcessError error) {
        // finished() does not follow a failed start, so that case is handled here; a crash is left
        // to finished().
        if (error == QProcess::FailedToStart && started == process)
            ended(QStringLiteral("%1 cannot be started: %2").arg(program(), started->errorString()), false);
    });
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this, started](int code, QProcess::ExitStatus status) {
                if (started != process)
                    return;
                ended(status == QProcess::CrashExit ? QStringLiteral("it crashed")
                                                    : QStringLiteral("it ended with status %1").arg(code),
                      true);
            });
    process->start(QIODevice::ReadWrite);
}

void AlarmWindowProcess::showAlarm()
{
    if (!process || !showing)
        return;
    send(AlarmWindowProtocol::line({AlarmWindowProtocol::Waiting, QByteArray::number(waiting)}));
    // Percent encoding keeps spaces and line breaks out of the title, which would otherwise split
    // the line.
    send(AlarmWindowProtocol::line({AlarmWindowProtocol::Alarm, QByteArray::number(shown), last ? "1" : "0",
                QByteArray::number(alarm->snooze_interval),
                QByteArray::number(alarm->alarmTime(Tavix::Utc).toSecsSinceEpoch()),
                AlarmTitle::of(todo).toUtf8().toPercentEncoding()}));
}

void AlarmWindowProcess::send(const QByteArray& line)
{
    if (process)
        process->write(line + '\n');
}

void AlarmWindowProcess::readEvents()
{
    QProcess* reading = process;
    if (!reading)
        return;
    heard.start();
    bool dropped = false;
    for (const QByteArray& line : events.take(reading->readAllStandardOutput(), &dropped)) {
        // A line that ended the program ends what it had said.
        if (reading != process)
            return;
        event(line);
    }
    if (dropped)
        tWarning() << "The alarm window's line is too long; dropped";
}

void AlarmWindowProcess::event(const QByteArray& line)
{
    const QList<QByteArray> parts = line.split(' ');
    const QByteArray& word = parts.first();
    bool ok = true;
    if (word == AlarmWindowProtocol::Ready && parts.size() == 1) {
        // From here checkAnswer() allows 20000 ms of silence instead of 60000.
        ready = true;
    } else if ((word == AlarmWindowProtocol::Pong || word == AlarmWindowProtocol::Stopped) && parts.size() == 1) {
        if (word == AlarmWindowProtocol::Stopped)
            stoppedHeard = true;
    } else if (word == AlarmWindowProtocol::Shown && parts.size() == 2) {
        parts.at(1).toInt(&ok);
    } else if (word == AlarmWindowProtocol::Answer && parts.size() == 3) {
        AlarmAnswer::Kind kind;
        const int number = parts.at(1).toInt(&ok);
        ok = ok && AlarmAnswer::fromWord(parts.at(2), &kind);
        if (ok && showing && number == shown)
            answer(kind);
        else if (ok)
            tWarning() << "The alarm window answered an alarm no longer shown; ignored";
    } else {
        ok = false;
    }
    if (!ok)
        tWarning() << "The alarm window's line is not understood; ignored:" << line.left(80);
}

void AlarmWindowProcess::ended(const QString& why, bool canStart)
{
    // Disconnected first so that nothing more arrives from it; deleted later because this can run
    // inside the process's own signal.
    process->disconnect(this);
    process->deleteLater();
    process = nullptr;
    ready = false;
    // With no alarm showing the end needs no action: the next alarm finds process null and starts
    // a program.
    if (!showing || stopping)
        return;
    if (!canStart) {
        ringUnshown(why);
        return;
    }
    // With MostRestarts 3, the first three ends each start a program again; the fourth finds
    // restarts at 3 and is reported as 4 times.
    if (restarts >= MostRestarts) {
        ringUnshown(QStringLiteral("%1, %2 times").arg(why).arg(restarts + 1));
        return;
    }
    ++restarts;
    tWarning().noquote() << QStringLiteral("The alarm window ended (%1); it is shown again").arg(why);
    startProgram();
    showAlarm();
}

void AlarmWindowProcess::ringUnshown(const QString& why)
{
    tError().noquote() << QStringLiteral("The alarm window cannot be shown (%1); the alarm rings without it and "
                                         "is told as missed")
                              .arg(why);
    watch->stop();
    // Later, outside the process's own call.
    const int number = shown;
    // By then another alarm may have come or the shutdown begun; the number and stopping catch
    // both.
    QTimer::singleShot(0, this, [this, number] {
        if (showing && shown == number && !stopping)
            unshown->ring(AlarmTitle::of(todo), alarm->alarmTime(Tavix::Utc));
    });
}

void AlarmWindowProcess::checkAnswer()
{
    if (!showing || !process) {
        watch->stop();
        return;
    }
    // A stopped or hung program is killed: it ends, and ended() starts another.
    if (!SilentProgram::endIfSilent(process, heard, ready ? AnswerWithinMs : StartWithinMs,
                                    QStringLiteral("The alarm window")))
        send(AlarmWindowProtocol::Ping);
}

void AlarmWindowProcess::answer(int kind)
{
    showing = false;
    watch->stop();
    int fallback = 0;
    // The default from the settings is needed only for a snooze whose alarm has no interval of its
    // own.
    if (kind == AlarmAnswer::Later && alarm->snooze_interval == 0) {
        ServiceSettings settings;
        fallback = AlarmAnswer::defaultSnoozeSecs(&settings);
    }
    AlarmAnswer::apply(AlarmAnswer::Kind(kind), todo, alarm, fallback);
    emit updateRequired(todo, alarm);
    emit nextAlarm(true);
}

void AlarmWindowProcess::stopRinging(int waitMs)
{
    if (stopping)
        return;
    // Set before the wait, during which ended() may run and must not start another program.
    stopping = true;
    watch->stop();
    unshown->stop();
    if (!process || process->state() != QProcess::Running)
        return;
    send(AlarmWindowProtocol::line({AlarmWindowProtocol::Stop, QByteArray::number(waitMs)}));
    QElapsedTimer waited;
    waited.start();
    // waitForReadyRead() runs readEvents(), which sets stoppedHeard; an ending program clears
    // process through ended(). Time can pass the limit between the two readings of the clock: 501
    // of 500 ms would give -1, which QProcess takes as no limit, so at least 1 is passed.
    while (!stoppedHeard && process && waited.elapsed() < waitMs) {
        if (!process->waitForReadyRead(int(qMax<qint64>(1, waitMs - waited.elapsed()))))
            break;
    }
}
