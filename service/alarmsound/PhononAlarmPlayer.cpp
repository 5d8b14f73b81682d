/*
 * Plays one source at a time through a media object joined to an audio output, and passes the
 * media object's signals on to the AlarmPlayer callbacks. Both ways of playing replace the current
 * source and then start it. An error found here is kept in problem and goes ahead of the back
 * end's until the next sound starts.
 */
#include "PhononAlarmPlayer.h"

#include <QFile>
#include <QUrl>
#include <phonon/AudioOutput>
#include <phonon/MediaObject>
#include <phonon/MediaSource>

PhononAlarmPlayer::PhononAlarmPlayer(QObject* parent)
    : media(new Phonon::MediaObject(parent))
    , output(new Phonon::AudioOutput(Phonon::MusicCategory, parent))
{
    Phonon::createPath(media, output);
    // The media object is also the context of both connections, so the destructor can cut them by
    // disconnecting it from itself.
    QObject::connect(media, &Phonon::MediaObject::finished, media, [this] {
        if (onFinished)
            onFinished();
    });
    QObject::connect(media, &Phonon::MediaObject::stateChanged, media, [this](Phonon::State state) {
        // The state goes first: when a playing sound fails, the listener learns that it no longer
        // plays, then why.
        if (onStateChanged)
            onStateChanged();
        if (state == Phonon::ErrorState && onError)
            onError();
    });
}

PhononAlarmPlayer::~PhononAlarmPlayer()
{
    // The parent may be on its way out already; the media object must not call back.
    QObject::disconnect(media, nullptr, media, nullptr);
    media->stop();
    delete media;
    delete output;
}

void PhononAlarmPlayer::setTransitionTime(int ms)
{
    media->setTransitionTime(ms);
}

void PhononAlarmPlayer::setVolume(qreal volume)
{
    output->setVolume(volume);
}

qreal PhononAlarmPlayer::volume() const
{
    return output->volume();
}

void PhononAlarmPlayer::playRingtone()
{
    // A new device for every play; the old one stays open until the source is replaced.
    std::unique_ptr<QFile> device(new QFile(QStringLiteral(":/Sounds/DefaultRingtone")));
    if (!device->open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("Cannot open sound resource");
        if (onError)
            onError();
        return;
    }
    problem.clear();
    media->setCurrentSource(Phonon::MediaSource(device.get()));
    media->play();
    // The media source does not own the device, so it is kept here while it plays. Assigning it
    // frees the earlier device, which must wait until the source has been replaced.
    ringtone = std::move(device);
}

void PhononAlarmPlayer::play(const QUrl& file)
{
    problem.clear();
    media->setCurrentSource(Phonon::MediaSource(file));
    media->play();
}

void PhononAlarmPlayer::stop()
{
    media->stop();
}

bool PhononAlarmPlayer::isPlaying() const
{
    return media->state() == Phonon::PlayingState;
}

QString PhononAlarmPlayer::errorString() const
{
    return problem.isEmpty() ? media->errorString() : problem;
}
