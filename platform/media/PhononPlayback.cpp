/*
 * Plays sound and video through a Phonon media object joined to an audio output, with further
 * paths to video widgets made on request. Controls go straight to these two objects, and the media
 * object's signals are passed on as the base class's own. States and source types cross the
 * interface as plain casts, so the enumerators of MediaPlayback have to keep the same numbers as
 * Phonon's.
 */
#include "PhononPlayback.h"

#include "SoundOutputCheck.h"

#include <phonon/AudioOutput>
#include <phonon/MediaObject>
#include <phonon/MediaSource>
#include <phonon/VideoWidget>

PhononPlayback::PhononPlayback(Category category, QObject* parent)
    : MediaPlayback(parent)
    , media(new Phonon::MediaObject(this))
    , output(new Phonon::AudioOutput(category == Video ? Phonon::VideoCategory : Phonon::MusicCategory, this))
{
    media->setObjectName(QStringLiteral("mediaObject"));
    output->setObjectName(QStringLiteral("audioOutput"));
    // Without this path the media object would have no way to the audio output and play silently.
    Phonon::createPath(media, output);
    // The state needs a lambda for its cast, and Phonon's previous state is dropped; the other
    // signals connect directly.
    connect(media, &Phonon::MediaObject::stateChanged, this,
            [this](Phonon::State state) { emit stateChanged(State(state)); });
    connect(media, &Phonon::MediaObject::currentSourceChanged, this, &MediaPlayback::sourceChanged);
    connect(media, &Phonon::MediaObject::finished, this, &MediaPlayback::finished);
    connect(media, &Phonon::MediaObject::tick, this, &MediaPlayback::tick);
}

PhononPlayback::~PhononPlayback()
{
    // The media object goes first: it may read its source device until it is gone, and
    // must not report its last states to a half-destroyed owner.
    disconnect(media, nullptr, this, nullptr);
    // Deleting it here also takes it off the child list, so the base destructor does not delete it
    // twice. The audio output is left to that destructor.
    delete media;
}

void PhononPlayback::setSource(QIODevice* device)
{
    // The device stays the caller's and has to outlive its use as the source, at the latest until
    // this player is destroyed.
    media->setCurrentSource(Phonon::MediaSource(device));
}

void PhononPlayback::setSource(const QUrl& location)
{
    media->setCurrentSource(Phonon::MediaSource(location));
}

MediaPlayback::SourceType PhononPlayback::sourceType() const
{
    return SourceType(media->currentSource().type());
}

QUrl PhononPlayback::sourceUrl() const
{
    const Phonon::MediaSource source = media->currentSource();
    // A local file is kept as a path, so it is turned back into a file URL.
    if (source.type() == Phonon::MediaSource::LocalFile)
        return QUrl::fromLocalFile(source.fileName());
    if (source.type() == Phonon::MediaSource::Url)
        return source.url();
    // A device, an empty source or a disc has no location to give, hence the empty URL.
    return QUrl();
}

MediaPlayback::State PhononPlayback::state() const
{
    return State(media->state());
}

QString PhononPlayback::errorString() const
{
    return media->errorString();
}

QString PhononPlayback::outputProblem() const
{
    return SoundOutputCheck::problem();
}

void PhononPlayback::setVolume(qreal volume)
{
    output->setVolume(volume);
}

qreal PhononPlayback::volume() const
{
    return output->volume();
}

void PhononPlayback::setTickInterval(int ms)
{
    media->setTickInterval(ms);
}

void PhononPlayback::setTransitionTime(int ms)
{
    media->setTransitionTime(ms);
}

QWidget* PhononPlayback::createVideoView(QWidget* parent)
{
    // The view belongs to the given parent, not to the player; with a null parent the caller has
    // to delete it. Each call adds another view with its own path.
    auto* view = new Phonon::VideoWidget(parent);
    Phonon::createPath(media, view);
    return view;
}

void PhononPlayback::play()
{
    media->play();
}

void PhononPlayback::pause()
{
    media->pause();
}

void PhononPlayback::stop()
{
    media->stop();
}
