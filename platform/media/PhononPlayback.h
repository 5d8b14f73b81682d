#ifndef TAVIX_PHONONPLAYBACK_H
#define TAVIX_PHONONPLAYBACK_H

#include "MediaPlayback.h"

namespace Phonon {
class AudioOutput;
class MediaObject;
} // namespace Phonon

// A player on Phonon: a media object ("mediaObject") on an audio output ("audioOutput")
// of the given category, both its children.
class PhononPlayback : public MediaPlayback
{
    Q_OBJECT

public:
    PhononPlayback(Category category, QObject* parent);
    ~PhononPlayback() override;

    void setSource(QIODevice* device) override;
    void setSource(const QUrl& location) override;
    SourceType sourceType() const override;
    QUrl sourceUrl() const override;
    State state() const override;
    QString errorString() const override;
    QString outputProblem() const override;
    void setVolume(qreal volume) override;
    qreal volume() const override;
    void setTickInterval(int ms) override;
    void setTransitionTime(int ms) override;
    QWidget* createVideoView(QWidget* parent) override;

public slots:
    void play() override;
    void pause() override;
    void stop() override;

private:
    Phonon::MediaObject* media;
    Phonon::AudioOutput* output;
};

#endif
