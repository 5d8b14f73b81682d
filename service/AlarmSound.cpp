#include "AlarmSound.h"

#include "TavixLog.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <phonon/AudioOutput>
#include <phonon/MediaObject>
#include <phonon/MediaSource>

namespace {

const QString RingtoneResource = QStringLiteral(":/Sounds/DefaultRingtone");

} // namespace

AlarmSound::AlarmSound(QObject* parent)
    : QObject(parent)
    , media(new Phonon::MediaObject(this))
    , output(new Phonon::AudioOutput(Phonon::MusicCategory, this))
    , watchdog(new QTimer(this))
{
    Phonon::createPath(media, output);
    watchdog->setSingleShot(true);
    connect(watchdog, &QTimer::timeout, this, &AlarmSound::checkStarted);
    connect(media, &Phonon::MediaObject::finished, this, [this] {
        current.clear();
        emit finished();
    });
    connect(media, &Phonon::MediaObject::stateChanged, this, [this](Phonon::State state) {
        if (state == Phonon::ErrorState && !current.isEmpty() && current != RingtoneResource)
            fallBack(media->errorString());
    });
}

AlarmSound::~AlarmSound()
{
    media->stop();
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
    output->setVolume(volumeForLevel(level));
}

qreal AlarmSound::volume() const
{
    return output->volume();
}

void AlarmSound::play(int type, const QString& fileName)
{
    media->setTransitionTime(TransitionTimeMs);
    if (type == Ringtone)
        playRingtone();
    else if (type == File)
        playFile(fileName);
}

void AlarmSound::stop()
{
    watchdog->stop();
    current.clear();
    media->stop();
}

QString AlarmSound::currentSound() const
{
    return current;
}

bool AlarmSound::isPlaying() const
{
    return media->state() == Phonon::PlayingState;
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
    media->setCurrentSource(Phonon::MediaSource(device.get()));
    ringtone = std::move(device);
    current = RingtoneResource;
    media->play();
}

void AlarmSound::playFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    current = fileName;
    if (fileName.isEmpty() || !info.isFile() || !info.isReadable()) {
        fallBack(QStringLiteral("it is missing or cannot be read"));
        return;
    }
    media->setCurrentSource(Phonon::MediaSource(QUrl::fromLocalFile(info.absoluteFilePath())));
    media->play();
    watchdog->start(StartWatchdogMs);
}

void AlarmSound::fallBack(const QString& why)
{
    tWarning() << qPrintable(QStringLiteral("The alarm sound \"%1\" cannot be played (%2); the ringtone plays "
                                            "instead")
                                 .arg(current, why));
    media->stop();
    playRingtone();
}

void AlarmSound::checkStarted()
{
    if (!current.isEmpty() && current != RingtoneResource && media->state() != Phonon::PlayingState)
        fallBack(QStringLiteral("it did not start playing"));
}
