#ifndef TAVIX_PHONONALARMPLAYER_H
#define TAVIX_PHONONALARMPLAYER_H

#include "AlarmPlayer.h"

#include <memory>

class QFile;
class QObject;

namespace Phonon {
class AudioOutput;
class MediaObject;
} // namespace Phonon

// The alarm player of the program tavix-alarmsound: a Phonon media object on an audio
// output of the music category.
class PhononAlarmPlayer : public AlarmPlayer
{
public:
    explicit PhononAlarmPlayer(QObject* parent);
    ~PhononAlarmPlayer() override;

    void setTransitionTime(int ms) override;
    void setVolume(qreal volume) override;
    qreal volume() const override;
    void playRingtone() override;
    void play(const QUrl& file) override;
    void stop() override;
    bool isPlaying() const override;
    QString errorString() const override;

private:
    Phonon::MediaObject* media;
    Phonon::AudioOutput* output;
    // The ringtone's device, open until the next sound replaces it.
    std::unique_ptr<QFile> ringtone;
    QString problem;
};

#endif
