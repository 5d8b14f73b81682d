#ifndef TAVIX_BEEPALARMPLAYER_H
#define TAVIX_BEEPALARMPLAYER_H

#include "AlarmPlayer.h"

class QObject;
class QTimer;

// The alarm sound when no sound player can run: the desktop's bell (QApplication::beep()),
// once at once and then every BeepIntervalMs until stopped, whatever was to be played. A
// process without a display (the service) has no bell: it counts the rings all the same.
class BeepAlarmPlayer : public AlarmPlayer
{
public:
    static constexpr int BeepIntervalMs = 1000;

    explicit BeepAlarmPlayer(QObject* parent);
    ~BeepAlarmPlayer() override;

    void setTransitionTime(int ms) override;
    void setVolume(qreal volume) override;
    qreal volume() const override;
    void playRingtone() override;
    void play(const QUrl& file) override;
    void stop() override;
    bool isPlaying() const override;
    QString errorString() const override;

    // How many times it rang the bell.
    int beeps() const { return rung; }

private:
    void start();
    void beep();

    QTimer* timer;
    qreal level = 1.0;
    int rung = 0;
};

#endif
