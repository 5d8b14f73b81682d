#ifndef TAVIX_ALARMPLAYER_H
#define TAVIX_ALARMPLAYER_H

#include <QString>
#include <QtGlobal>

#include <functional>

class QUrl;

// What the alarm sound plays through. In the service it is AlarmSoundProcess, which plays
// in the program tavix-alarmsound, so that the service never maps Phonon nor the audio
// libraries under it; there PhononAlarmPlayer plays.
class AlarmPlayer
{
public:
    virtual ~AlarmPlayer() = default;

    virtual void setTransitionTime(int ms) = 0;
    virtual void setVolume(qreal volume) = 0;
    virtual qreal volume() const = 0;
    // Plays the built-in ringtone (":/Sounds/DefaultRingtone") from its start.
    virtual void playRingtone() = 0;
    virtual void play(const QUrl& file) = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    // Whether the player is still getting ready to play what it was given.
    virtual bool isStarting() const { return false; }
    virtual QString errorString() const = 0;

    // Called when the sound came to its end, and when the back end gave up on it.
    std::function<void()> onFinished;
    std::function<void()> onError;
    // Called whenever isPlaying() may have changed.
    std::function<void()> onStateChanged;
    // Called when the player can play nothing any more (its program cannot run); the
    // player must outlive the call.
    std::function<void()> onLost;
};

#endif
