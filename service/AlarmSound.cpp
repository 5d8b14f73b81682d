#include "AlarmSound.h"

#include "AlarmSoundProcess.h"
#include "TavixLog.h"

#include <QFileInfo>
#include <QTimer>
#include <QUrl>

namespace {

const QString RingtoneResource = QStringLiteral(":/Sounds/DefaultRingtone");

AlarmPlayer* makePlayer(QObject* parent)
{
    if (!QFileInfo(AlarmSound::playerProgram()).isExecutable()) {
        tError() << "The alarm sound player cannot be found; alarms ring without sound:"
                 << qPrintable(AlarmSound::playerProgram());
        return nullptr;
    }
    return new AlarmSoundProcess(parent);
}

} // namespace

AlarmSound::AlarmSound(QObject* parent)
    : QObject(parent)
    , player(makePlayer(this))
    , watchdog(new QTimer(this))
{
    watchdog->setSingleShot(true);
    connect(watchdog, &QTimer::timeout, this, &AlarmSound::checkStarted);
    if (!player)
        return;
    player->onFinished = [this] {
        current.clear();
        emit finished();
    };
    player->onError = [this] {
        if (!current.isEmpty() && current != RingtoneResource)
            fallBack(player->errorString());
    };
}

AlarmSound::~AlarmSound()
{
    if (player)
        player->stop();
}

QString AlarmSound::playerProgram()
{
    return AlarmSoundProcess::program();
}

qreal AlarmSound::volumeForLevel(int level)
{
    switch (level) {
    case 0:
        return 0.1;
    case 1:
        return 0.3;
    case 2:
        return 0.6;
    default:
        return 1.0;
    }
}

void AlarmSound::setVolumeLevel(int level)
{
    if (player)
        player->setVolume(volumeForLevel(level));
}

qreal AlarmSound::volume() const
{
    return player ? player->volume() : 0.0;
}

void AlarmSound::play(int type, const QString& fileName)
{
    if (!player)
        return;
    player->setTransitionTime(TransitionTimeMs);
    if (type == Ringtone)
        playRingtone();
    else if (type == File)
        playFile(fileName);
}

void AlarmSound::stop()
{
    watchdog->stop();
    current.clear();
    if (player)
        player->stop();
}

QString AlarmSound::currentSound() const
{
    return current;
}

bool AlarmSound::isPlaying() const
{
    return player && player->isPlaying();
}

void AlarmSound::playRingtone()
{
    watchdog->stop();
    player->playRingtone();
    current = RingtoneResource;
}

void AlarmSound::playFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    current = fileName;
    if (fileName.isEmpty() || !info.isFile() || !info.isReadable()) {
        fallBack(QStringLiteral("it is missing or cannot be read"));
        return;
    }
    player->play(QUrl::fromLocalFile(info.absoluteFilePath()));
    startRounds = 0;
    watchdog->start(StartWatchdogMs);
}

void AlarmSound::fallBack(const QString& why)
{
    tWarning() << qPrintable(QStringLiteral("The alarm sound \"%1\" cannot be played (%2); the ringtone plays "
                                            "instead")
                                 .arg(current, why));
    player->stop();
    playRingtone();
}

void AlarmSound::checkStarted()
{
    // A player that is still starting (a busy machine) is given a few more rounds.
    if (player->isStarting() && ++startRounds < MostStartRounds) {
        watchdog->start(StartWatchdogMs);
        return;
    }
    if (!current.isEmpty() && current != RingtoneResource && !player->isPlaying())
        fallBack(QStringLiteral("it did not start playing"));
}
