/*
 * Plays the alarm sound through a separate program, with commands and events as text lines over
 * its standard input and output. want() notes the play command, starts the program if none runs
 * and sends the command; readEvents() and event() turn the answers into the ready and playing
 * flags and the owner's callbacks. While a sound is wanted, the watch timer runs checkAnswer(),
 * which ends a program that is too slow or silent. Each end arrives in failed(), which starts
 * another program and repeats the command, or gives up through onLost.
 */
#include "AlarmSoundProcess.h"

#include "AlarmSoundProtocol.h"
#include "EndingPrograms.h"
#include "Paths.h"
#include "SilentProgram.h"
#include "TavixLog.h"

#include <QDir>
#include <QProcess>
#include <QTimer>
#include <QUrl>

namespace {

const QString ProgramFile = QStringLiteral("tavix-alarmsound");

} // namespace

void AlarmSoundProcess::whenAllEnded(QObject* context, const std::function<void()>& done)
{
    EndingPrograms::whenAllEnded(context, done);
}

QString AlarmSoundProcess::program()
{
    return QDir(Tavix::Paths::libraryDir()).filePath(ProgramFile);
}

// The program starts before any sound is asked for, so it can get ready ahead of the first one.
// The owner's callbacks are not set yet; a failure at this point is met by want(), which finds no
// process and tries again.
AlarmSoundProcess::AlarmSoundProcess(QObject* parent)
    : owner(parent)
    , watch(new QTimer(parent))
{
    watch->setInterval(PingIntervalMs);
    QObject::connect(watch, &QTimer::timeout, watch, [this] { checkAnswer(); });
    startProgram();
}

AlarmSoundProcess::~AlarmSoundProcess()
{
    // Removed first, so that no further check can touch the process that is being let go.
    delete watch;
    if (!process)
        return;
    // The program ends when its input closes; it is not waited for.
    EndingPrograms::letGo(process, EndGraceMs);
}

void AlarmSoundProcess::startProgram()
{
    if (process) {
        process->disconnect();
        process->deleteLater();
    }
    // Half a line from the old program must not be joined to the first line of the new one, and
    // its flags say nothing about the new one.
    events.clear();
    playing = false;
    ready = false;
    endedFor.clear();
    // From here the time to get ready is measured.
    heard.start();
    process = new QProcess(owner);
    process->setProgram(program());
    // Its warnings go where the service's go.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcess* started = process;
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [this] { readEvents(); });
    QObject::connect(process, &QProcess::errorOccurred, process, [this, started](QProcess::ProcessError error) {
        // The other errors are left alone: a crash is also reported by finished(), and handling
        // both would count one death twice.
        if (error != QProcess::FailedToStart)
            return;
        cannotStart = true;
        failed(QStringLiteral("%1: %2").arg(program(), started->errorString()));
    });
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
                     [this](int code, QProcess::ExitStatus status) {
                         // One ended here for its silence is told as such: its kill is no crash.
                         if (!endedFor.isEmpty())
                             failed(endedFor);
                         else if (status == QProcess::CrashExit)
                             failed(QStringLiteral("the sound player crashed"));
                         else
                             failed(QStringLiteral("the sound player ended with status %1").arg(code));
                     });
    process->start(QIODevice::ReadWrite);
    if (!process)
        return; // could not even be started, and said so
    // A fresh program knows neither value, so both go ahead of any play command. This is also how
    // they survive a restart.
    send(QByteArray(AlarmSoundProtocol::Transition) + ' ' + QByteArray::number(transitionMs));
    send(QByteArray(AlarmSoundProtocol::Volume) + ' ' + QByteArray::number(level));
}

void AlarmSoundProcess::send(const QByteArray& line)
{
    // The check matters after a start that failed at once: failed() has then cleared the pointer,
    // and the command is dropped.
    if (process)
        process->write(line + '\n');
}

void AlarmSoundProcess::readEvents()
{
    // Any output counts as a sign of life, not only the answer to a ping.
    heard.start();
    QProcess* reading = process;
    bool dropped = false;
    for (const QByteArray& line : events.take(reading->readAllStandardOutput(), &dropped)) {
        // A line that started the program again ends what the old one had said.
        if (reading != process)
            return;
        event(line);
    }
    if (dropped)
        tWarning() << "The alarm sound player's line is too long; dropped";
}

void AlarmSoundProcess::event(const QByteArray& line)
{
    // Readiness is no change of playing, so the owner is not called; it asks through isStarting().
    if (line == AlarmSoundProtocol::Ready) {
        ready = true;
        return;
    }
    if (line == AlarmSoundProtocol::Playing) {
        playing = true;
    } else if (line == AlarmSoundProtocol::Stopped) {
        playing = false;
    } else if (line == AlarmSoundProtocol::Finished) {
        playing = false;
        // Cleared before the callback, because the owner may play again from within it, and that
        // sets the flag anew.
        wanted = false;
        if (onFinished)
            onFinished();
        return;
    } else if (line.startsWith(QByteArray(AlarmSoundProtocol::Error) + ' ')) {
        playing = false;
        // The text is stored before the callback, since the owner reads errorString() in it. The
        // sound stays wanted, so the program is still watched.
        problem = QString::fromUtf8(line.mid(qstrlen(AlarmSoundProtocol::Error) + 1));
        if (onError)
            onError();
        return;
    } else {
        // Other lines, the answer to a ping among them, need no handling: readEvents() has already
        // noted that the program spoke.
        return;
    }
    if (onStateChanged)
        onStateChanged();
}

void AlarmSoundProcess::failed(const QString& why)
{
    playing = false;
    ready = false;
    problem = why;
    // This runs inside a signal of the process, so the object may only be deleted later.
    // Disconnecting it keeps a second signal from counting the same end again.
    process->disconnect();
    process->deleteLater();
    process = nullptr;
    // With no sound wanted, the program is not started again until want() needs it.
    if (!wanted)
        return;
    // Another start would be as slow as this one: the bell rings at once.
    if (cannotStart || tooSlow || restarts >= MostRestarts) {
        // Given up: the owner rings otherwise.
        wanted = false;
        watch->stop();
        // This is lasting: from now on want() calls onLost instead of starting a program.
        lost = true;
        if (onLost)
            onLost();
        return;
    }
    // Counts over all sounds until stop() sets it back; a sound that ends by itself does not reset
    // it.
    ++restarts;
    tWarning().noquote() << QStringLiteral("The alarm sound stopped (%1); its player starts again").arg(why);
    startProgram();
    // The new program has to be told what to play; startProgram() has already sent transition and
    // volume. If that start failed at once, send() does nothing.
    send(playCommand);
}

void AlarmSoundProcess::checkAnswer()
{
    if (!wanted || !process) {
        watch->stop();
        return;
    }
    if (!ready) {
        // Still getting ready: it may take long on a busy machine (GStreamer may load every
        // plug-in), and it cannot answer before it is ready.
        if (heard.elapsed() <= StartWithinMs)
            return;
        tWarning().noquote() << QStringLiteral("The alarm sound player (process %1) did not get ready within %2 s; "
                                               "it is ended")
                                    .arg(process->processId())
                                    .arg(StartWithinMs / 1000);
        // Both are set before the kill. The end arrives later as finished(), where endedFor gives
        // the reason in place of a crash, and tooSlow makes failed() give up rather than try
        // another slow start.
        tooSlow = true;
        endedFor = QStringLiteral("the sound player did not get ready within %1 s").arg(StartWithinMs / 1000);
        process->kill();
        return;
    }
    // A stopped or hung program is killed: it ends, and failed() starts another.
    if (SilentProgram::endIfSilent(process, heard, AnswerWithinMs, QStringLiteral("The alarm sound player"))) {
        // tooSlow stays unset here: a program that was ready once is worth starting again, within
        // the limit of restarts.
        endedFor = QStringLiteral("the sound player did not answer for %1 s").arg(AnswerWithinMs / 1000);
        return;
    }
    // The answer restarts the heard timer through readEvents(), so a working program does not
    // reach the silence limit.
    send(AlarmSoundProtocol::Ping);
}

void AlarmSoundProcess::want(const QByteArray& command)
{
    // The owner hears of the loss at each request, so one that set its callback after the loss
    // still learns of it.
    if (lost) {
        if (onLost)
            onLost();
        return;
    }
    // Wanted first: a program that cannot start says so at once, and that must count.
    if (!wanted)
        heard.start();
    wanted = true;
    playCommand = command;
    problem.clear();
    if (!watch->isActive())
        watch->start();
    if (!process) {
        startProgram();
        // The start failed at once, and failed() has already told the owner.
        if (!process)
            return;
    }
    send(command);
}

void AlarmSoundProcess::setTransitionTime(int ms)
{
    // Kept even without a process, as startProgram() sends it to the next one.
    transitionMs = ms;
    if (process)
        send(QByteArray(AlarmSoundProtocol::Transition) + ' ' + QByteArray::number(ms));
}

void AlarmSoundProcess::setVolume(qreal volume)
{
    level = volume;
    if (process)
        send(QByteArray(AlarmSoundProtocol::Volume) + ' ' + QByteArray::number(volume));
}

qreal AlarmSoundProcess::volume() const
{
    return level;
}

void AlarmSoundProcess::playRingtone()
{
    want(AlarmSoundProtocol::Ringtone);
}

void AlarmSoundProcess::play(const QUrl& file)
{
    want(QByteArray(AlarmSoundProtocol::File) + ' ' + file.toEncoded());
}

void AlarmSoundProcess::stop()
{
    // The program itself keeps running for the next sound. Should it die now, failed() leaves it
    // ended, and the next sound has all its restarts again.
    wanted = false;
    playing = false;
    restarts = 0;
    watch->stop();
    if (process)
        send(AlarmSoundProtocol::Stop);
}

bool AlarmSoundProcess::isPlaying() const
{
    // Repeats what the program last reported, so it is still false right after a play call, until
    // the program's line arrives.
    return playing;
}

bool AlarmSoundProcess::isStarting() const
{
    // False when no program runs at all, so a caller waiting for readiness does not wait for one
    // that was given up.
    return process && !ready;
}

QString AlarmSoundProcess::errorString() const
{
    return problem;
}

qint64 AlarmSoundProcess::processId() const
{
    return process ? process->processId() : 0;
}
