/*
 * Turns a sound type, file name and volume level into calls on one player, and changes what rings
 * when that player fails. The member current names the sound that should be heard and steers the
 * callbacks set by listen(): a failing file goes through fallBack() to the ringtone, a lost player
 * through useBeep() to the desktop's bell. After playFile() the watchdog runs checkStarted() until
 * the file plays or is given up. The callbacks belong to one player object, so a replaced player
 * needs listen() again.
 */
#include "AlarmSound.h"

#include "AlarmSoundProcess.h"
#include "BeepAlarmPlayer.h"
#include "ServiceSettings.h"
#include "TavixLog.h"

#include <QFileInfo>
#include <QTimer>
#include <QUrl>

namespace {

const QString RingtoneResource = QStringLiteral(":/Sounds/DefaultRingtone");
const QString VolumeKey = QStringLiteral("AlarmSoundVolume");
const QString FileNameKey = QStringLiteral("AlarmSoundFileName");
const QString TypeKey = QStringLiteral("AlarmSoundType");

// A missing player program is told once while it stays missing, not at every alarm.
bool& missingTold()
{
    static bool told = false;
    return told;
}

// The choice is made once, when the AlarmSound is constructed. Finding the program clears the told
// flag, so a program that disappears again later is logged again.
AlarmPlayer* makePlayer(QObject* parent)
{
    if (!QFileInfo(AlarmSound::playerProgram()).isExecutable()) {
        if (!missingTold())
            tError().noquote() << QStringLiteral("The alarm sound player %1 cannot be found; alarms ring with the "
                                                 "desktop's bell")
                                      .arg(AlarmSound::playerProgram());
        missingTold() = true;
        return new BeepAlarmPlayer(parent);
    }
    missingTold() = false;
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
    listen();
}

void AlarmSound::listen()
{
    // The name is cleared before the signal goes out: a listener that starts the next sound from
    // finished() would otherwise have its new name wiped.
    player->onFinished = [this] {
        current.clear();
        emit finished();
    };
    // Only a user's file has a replacement. An error of the ringtone itself is passed over, since
    // falling back to the ringtone again could go round without end; an error after stop() finds
    // the name empty.
    player->onError = [this] {
        if (!current.isEmpty() && current != RingtoneResource)
            fallBack(player->errorString());
    };
    // The file plays: it is no file that does not.
    player->onStateChanged = [this] {
        if (player->isPlaying())
            watchdog->stop();
    };
    // Replaced later, outside the player's own call.
    player->onLost = [this] {
        // The reason is copied now, because the player may have changed its text by the time the
        // timer fires.
        const QString why = player->errorString();
        QTimer::singleShot(0, this, [this, why] { useBeep(why); });
    };
}

void AlarmSound::useBeep(const QString& why)
{
    // A lost player reports again at each further play request, so several of these calls can be
    // queued; the first one swaps the player and the others end here.
    if (ringsWithBeep())
        return;
    tWarning().noquote() << QStringLiteral("The alarm sound player cannot play (%1); alarms ring with the "
                                           "desktop's bell")
                                .arg(why);
    watchdog->stop();
    // Detached before stop(), so that nothing the old player does while it goes away reaches this
    // object.
    player->onFinished = nullptr;
    player->onError = nullptr;
    player->onStateChanged = nullptr;
    player->onLost = nullptr;
    player->stop();
    player.reset(new BeepAlarmPlayer(this));
    listen();
    // A new player knows nothing of the volume set earlier, so it is handed over from level.
    player->setVolume(level);
    // If stop() came between the loss and this call, the name is empty and the bell stays silent.
    if (!current.isEmpty()) {
        current = RingtoneResource;
        player->playRingtone();
    }
}

bool AlarmSound::ringsWithBeep() const
{
    return dynamic_cast<const BeepAlarmPlayer*>(player.get()) != nullptr;
}

qint64 AlarmSound::playerProcessId() const
{
    const auto* process = dynamic_cast<const AlarmSoundProcess*>(player.get());
    return process ? process->processId() : 0;
}

AlarmSound::~AlarmSound()
{
    // stop() may call back, and the callbacks would emit signals or start a fallback from an
    // object that is being destroyed.
    player->onFinished = nullptr;
    player->onError = nullptr;
    player->onStateChanged = nullptr;
    player->onLost = nullptr;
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

void AlarmSound::setVolumeLevel(int stored)
{
    level = volumeForLevel(stored);
    player->setVolume(level);
}

qreal AlarmSound::volume() const
{
    return player->volume();
}

// A type other than the two known ones changes only the transition time; a sound already playing
// goes on.
void AlarmSound::play(int type, const QString& fileName)
{
    player->setTransitionTime(TransitionTimeMs);
    if (type == Ringtone)
        playRingtone();
    else if (type == File)
        playFile(fileName);
}

void AlarmSound::playBySettings(const ServiceSettings& settings)
{
    // Without stored settings the level is 1, which is volume 0.3, and the type is 0, the
    // ringtone.
    setVolumeLevel(settings.number(VolumeKey, 1));
    play(settings.number(TypeKey, 0), settings.text(FileNameKey, QString()));
}

bool AlarmSound::repeatsBySettings(const ServiceSettings& settings)
{
    const int type = settings.number(TypeKey, 0);
    return type == Ringtone || type == File;
}

void AlarmSound::stop()
{
    watchdog->stop();
    // Cleared before the player stops, so an error raised by the stopping does not start the
    // ringtone.
    current.clear();
    player->stop();
}

QString AlarmSound::currentSound() const
{
    return current;
}

bool AlarmSound::isPlaying() const
{
    return player->isPlaying();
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
    // Set before the checks, because fallBack() names the failed file from it.
    current = fileName;
    if (fileName.isEmpty() || !info.isFile() || !info.isReadable()) {
        fallBack(QStringLiteral("it is missing or cannot be read"));
        return;
    }
    player->play(QUrl::fromLocalFile(info.absoluteFilePath()));
    // Each file starts its own count. With a ready player the first look comes after 500 ms and
    // starts the 10000 ms wait, so a silent file is replaced after about 10.5 s.
    readySeen = false;
    watchdog->start(StartLookMs);
}

void AlarmSound::fallBack(const QString& why)
{
    // Logged first: playRingtone() overwrites the name that the message shows.
    tWarning() << qPrintable(QStringLiteral("The alarm sound \"%1\" cannot be played (%2); the ringtone plays "
                                            "instead")
                                 .arg(current, why));
    player->stop();
    playRingtone();
}

void AlarmSound::checkStarted()
{
    if (current.isEmpty() || current == RingtoneResource || player->isPlaying())
        return;
    // A player program that is still getting ready (a busy machine, or one started again
    // after it died) is waited for: its own start is bounded by the player, which starts it
    // again or gives up on it for the bell. Only a ready player that stays silent on the
    // file for the whole StartWatchdogMs means the file does not play.
    if (player->isStarting()) {
        // A player that dies during the long wait and starts again gets the full wait anew once it
        // is ready.
        readySeen = false;
        watchdog->start(StartLookMs);
        return;
    }
    if (!readySeen) {
        readySeen = true;
        watchdog->start(StartWatchdogMs);
        return;
    }
    fallBack(QStringLiteral("it did not start playing"));
}
