#include "AlarmSound.h"

#include "AlarmPlayer.h"
#include "AlarmPlayerModule.h"
#include "OnDemandPlugin.h"
#include "Paths.h"
#include "TavixLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

namespace {

const QString RingtoneResource = QStringLiteral(":/Sounds/DefaultRingtone");

const QString PlayerModuleFile = QStringLiteral("libtavix-alarmplayer.so");

// The module stays loaded for the life of the process once it was loaded.
AlarmPlayer* makePlayer(QObject* parent)
{
    auto* module = qobject_cast<AlarmPlayerModule*>(OnDemandPlugin::instance(PlayerModuleFile));
    if (!module) {
        tError() << "The alarm sound player cannot be loaded; alarms ring without sound:"
                 << qPrintable(AlarmSound::playerModule());
        return nullptr;
    }
    return module->createPlayer(parent);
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

QString AlarmSound::playerModule()
{
    return QDir(Tavix::Paths::libraryDir()).filePath(PlayerModuleFile);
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
    // A new device for every play; the old one stays open until the source is replaced.
    std::unique_ptr<QFile> device(new QFile(RingtoneResource));
    if (!device->open(QIODevice::ReadOnly)) {
        tWarning() << "Cannot open sound resource";
        current.clear();
        return;
    }
    player->play(device.get());
    ringtone = std::move(device);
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
    if (!current.isEmpty() && current != RingtoneResource && !player->isPlaying())
        fallBack(QStringLiteral("it did not start playing"));
}
