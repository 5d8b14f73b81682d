#ifndef TAVIX_ALARMSOUNDPROCESS_H
#define TAVIX_ALARMSOUNDPROCESS_H

#include "AlarmPlayer.h"

#include <QByteArray>

class QObject;
class QProcess;

// The service's alarm player: plays in the program tavix-alarmsound of the program's
// library folder, started when the player is made, so that the sound is ready when the
// alarm window rings, and told what to play over AlarmSoundProtocol. The service itself
// never maps the sound libraries; when the player goes (with its alarm window), the
// program's input closes, it ends, and what ringing took goes with it. A program that ends
// or fails while it should play is logged and counts as a sound that cannot be played
// (onError); the next play starts it again.
class AlarmSoundProcess : public AlarmPlayer
{
public:
    // How long a player program that was let go may take to end before it is killed.
    static constexpr int EndGraceMs = 5000;

    // The player program's file.
    static QString program();

    explicit AlarmSoundProcess(QObject* parent);
    ~AlarmSoundProcess() override;

    void setTransitionTime(int ms) override;
    void setVolume(qreal volume) override;
    qreal volume() const override;
    void playRingtone() override;
    void play(const QUrl& file) override;
    void stop() override;
    bool isPlaying() const override;
    bool isStarting() const override;
    QString errorString() const override;

    // The player program's process id while it runs, else 0.
    qint64 processId() const;

private:
    void startProgram();
    void send(const QByteArray& line);
    void readEvents();
    void event(const QByteArray& line);
    void failed(const QString& why);

    QObject* owner;
    QProcess* process = nullptr;
    QByteArray events;
    int transitionMs = 0;
    qreal level = 1.0;
    bool playing = false;
    bool ready = false;
    bool wanted = false;
    QString problem;
};

#endif
