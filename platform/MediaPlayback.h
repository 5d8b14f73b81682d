#ifndef TAVIX_MEDIAPLAYBACK_H
#define TAVIX_MEDIAPLAYBACK_H

#include <QObject>
#include <QString>
#include <QUrl>

class QIODevice;
class QWidget;

// A sound or video player, made by the media plug-in (MediaModule) so that the program
// maps the media frameworks only when a screen plays something. Its states and source
// types are numbered as the back end numbers them. The back end's objects are its
// children. Its meta-object is the loading program's (tavix-platform).
class MediaPlayback : public QObject
{
    Q_OBJECT

public:
    enum State { LoadingState, StoppedState, PlayingState, BufferingState, PausedState, ErrorState };
    enum SourceType { InvalidSource = -1, LocalFileSource, UrlSource, DiscSource, StreamSource, EmptySource };
    // What the sound is for, as the system's mixer sorts it.
    enum Category { Music, Video };

    explicit MediaPlayback(QObject* parent = nullptr) : QObject(parent) {}

    // The device is read for as long as it is the source; the caller keeps it open.
    virtual void setSource(QIODevice* device) = 0;
    virtual void setSource(const QUrl& location) = 0;
    virtual SourceType sourceType() const = 0;
    // The source's address for a file or an address; empty otherwise.
    virtual QUrl sourceUrl() const = 0;

    virtual State state() const = 0;
    virtual QString errorString() const = 0;
    // Why nothing would be heard if it played (no sound output on the system), in words
    // for the user; empty when sound can be heard.
    virtual QString outputProblem() const = 0;
    virtual void setVolume(qreal volume) = 0;
    virtual qreal volume() const = 0;
    virtual void setTickInterval(int ms) = 0;
    virtual void setTransitionTime(int ms) = 0;
    // A view that shows the video, a child of parent.
    virtual QWidget* createVideoView(QWidget* parent) = 0;

public slots:
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;

signals:
    void stateChanged(MediaPlayback::State state);
    // The source moved on (not when it is only set).
    void sourceChanged();
    // Played to the end.
    void finished();
    // The position while playing, every tick interval.
    void tick(qint64 ms);
};

#endif
