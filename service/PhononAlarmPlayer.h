#ifndef TAVIX_PHONONALARMPLAYER_H
#define TAVIX_PHONONALARMPLAYER_H

#include "AlarmPlayer.h"

namespace Phonon {
class AudioOutput;
class MediaObject;
} // namespace Phonon

// The alarm player of the plug-in libtavix-alarmplayer.so: a Phonon media object on an
// audio output of the music category.
class PhononAlarmPlayer : public AlarmPlayer
{
public:
    explicit PhononAlarmPlayer(QObject* parent);
    ~PhononAlarmPlayer() override;

    void setTransitionTime(int ms) override;
    void setVolume(qreal volume) override;
    qreal volume() const override;
    void play(QIODevice* device) override;
    void play(const QUrl& file) override;
    void stop() override;
    bool isPlaying() const override;
    QString errorString() const override;

private:
    Phonon::MediaObject* media;
    Phonon::AudioOutput* output;
};

#endif
