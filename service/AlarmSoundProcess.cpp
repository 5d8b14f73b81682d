#include "AlarmSoundProcess.h"

#include "AlarmSoundProtocol.h"
#include "Paths.h"
#include "TavixLog.h"

#include <QDir>
#include <QProcess>
#include <QTimer>
#include <QUrl>

namespace {

const QString ProgramFile = QStringLiteral("tavix-alarmsound");

} // namespace

QString AlarmSoundProcess::program()
{
    return QDir(Tavix::Paths::libraryDir()).filePath(ProgramFile);
}

AlarmSoundProcess::AlarmSoundProcess(QObject* parent)
    : owner(parent)
{
    startProgram();
}

AlarmSoundProcess::~AlarmSoundProcess()
{
    if (!process)
        return;
    // The program ends when its input closes; it is not waited for.
    QProcess* ending = process;
    ending->disconnect();
    ending->setParent(nullptr);
    if (ending->state() == QProcess::NotRunning) {
        ending->deleteLater();
        return;
    }
    QObject::connect(ending, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), ending,
                     &QObject::deleteLater);
    QTimer::singleShot(EndGraceMs, ending, [ending] { ending->kill(); });
    ending->closeWriteChannel();
}

void AlarmSoundProcess::startProgram()
{
    if (process) {
        process->disconnect();
        process->deleteLater();
    }
    events.clear();
    playing = false;
    ready = false;
    process = new QProcess(owner);
    process->setProgram(program());
    // Its warnings go where the service's go.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcess* started = process;
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [this] { readEvents(); });
    QObject::connect(process, &QProcess::errorOccurred, process, [this, started](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            failed(QStringLiteral("%1: %2").arg(program(), started->errorString()));
    });
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
                     [this](int code, QProcess::ExitStatus status) {
                         failed(status == QProcess::CrashExit
                                    ? QStringLiteral("the sound player crashed")
                                    : QStringLiteral("the sound player ended with status %1").arg(code));
                     });
    process->start(QIODevice::ReadWrite);
    if (!process)
        return; // could not even be started, and said so
    send(QByteArray(AlarmSoundProtocol::Transition) + ' ' + QByteArray::number(transitionMs));
    send(QByteArray(AlarmSoundProtocol::Volume) + ' ' + QByteArray::number(level));
}

void AlarmSoundProcess::send(const QByteArray& line)
{
    if (process)
        process->write(line + '\n');
}

void AlarmSoundProcess::readEvents()
{
    events += process->readAllStandardOutput();
    for (int end = events.indexOf('\n'); end >= 0; end = events.indexOf('\n')) {
        const QByteArray line = events.left(end);
        events.remove(0, end + 1);
        event(line);
    }
}

void AlarmSoundProcess::event(const QByteArray& line)
{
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
        wanted = false;
        if (onFinished)
            onFinished();
        return;
    } else if (line.startsWith(QByteArray(AlarmSoundProtocol::Error) + ' ')) {
        playing = false;
        problem = QString::fromUtf8(line.mid(qstrlen(AlarmSoundProtocol::Error) + 1));
        if (onError)
            onError();
        return;
    } else {
        return;
    }
    if (onStateChanged)
        onStateChanged();
}

void AlarmSoundProcess::failed(const QString& why)
{
    const bool mattered = wanted;
    playing = false;
    wanted = false;
    problem = why;
    process->disconnect();
    process->deleteLater();
    process = nullptr;
    if (!mattered)
        return;
    tWarning().noquote() << QStringLiteral("The alarm sound stopped: %1").arg(why);
    if (onError)
        onError();
}

void AlarmSoundProcess::setTransitionTime(int ms)
{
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
    if (!process)
        startProgram();
    wanted = true;
    problem.clear();
    send(AlarmSoundProtocol::Ringtone);
}

void AlarmSoundProcess::play(const QUrl& file)
{
    if (!process)
        startProgram();
    wanted = true;
    problem.clear();
    send(QByteArray(AlarmSoundProtocol::File) + ' ' + file.toEncoded());
}

void AlarmSoundProcess::stop()
{
    wanted = false;
    playing = false;
    if (process)
        send(AlarmSoundProtocol::Stop);
}

bool AlarmSoundProcess::isPlaying() const
{
    return playing;
}

bool AlarmSoundProcess::isStarting() const
{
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
