#ifndef TAVIX_ALARMPLAYER_H
#define TAVIX_ALARMPLAYER_H

#include <QString>
#include <QtGlobal>

#include <functional>

class QIODevice;
class QObject;
class QUrl;

// What the alarm sound plays through. The Phonon player lives in a plug-in of its own
// (libtavix-alarmplayer.so, AlarmPlayerModule), loaded when the first alarm window is made, so that the
// sleeping service holds neither Phonon nor the audio libraries under it.
class AlarmPlayer
{
public:
    virtual ~AlarmPlayer() = default;

    virtual void setTransitionTime(int ms) = 0;
    virtual void setVolume(qreal volume) = 0;
    virtual qreal volume() const = 0;
    // Plays the device from its start; the caller keeps it open until the next play or stop.
    virtual void play(QIODevice* device) = 0;
    virtual void play(const QUrl& file) = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    virtual QString errorString() const = 0;

    // Called when the sound came to its end, and when the back end gave up on it.
    std::function<void()> onFinished;
    std::function<void()> onError;
};

#endif
