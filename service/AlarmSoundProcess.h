#ifndef TAVIX_ALARMSOUNDPROCESS_H
#define TAVIX_ALARMSOUNDPROCESS_H

#include "AlarmPlayer.h"
#include "LineBuffer.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <functional>

class QObject;
class QProcess;
class QTimer;

// The service's alarm player: plays in the program tavix-alarmsound of the program's
// library folder, started when the player is made, so that the sound is ready when the
// alarm window rings, and told what to play over AlarmSoundProtocol. The service itself
// never maps the sound libraries; when the player goes (with its alarm window), the
// program's input closes, it ends, and what ringing took goes with it.
//
// While a sound is wanted the program is watched: once ready it is asked every
// PingIntervalMs to answer, and one that ends, or does not answer within AnswerWithinMs, is
// logged, killed and started again on what it played, up to MostRestarts times until the
// sound is stopped. A program that cannot be started, or ends once more, is given up
// (onLost). Getting ready may take long on a busy machine and is waited for: only a program
// that is not ready within StartWithinMs is killed, told as slow (not as crashed), and given
// up at once, since a new start would be no faster. The reason (errorString()) says which.
class AlarmSoundProcess : public AlarmPlayer
{
public:
    // How long a player program that was let go may take to end before it is killed.
    static constexpr int EndGraceMs = 5000;
    static constexpr int PingIntervalMs = 1000;
    static constexpr int AnswerWithinMs = 6000;
    static constexpr int StartWithinMs = 60000;
    static constexpr int MostRestarts = 3;

    // The player program's file.
    static QString program();
    // Calls done once every program of a player that was let go has ended, at once when
    // none is still ending (unless context is gone by then).
    static void whenAllEnded(QObject* context, const std::function<void()>& done);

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
    void want(const QByteArray& command);
    void checkAnswer();

    QObject* owner;
    QProcess* process = nullptr;
    QTimer* watch;
    QElapsedTimer heard;  // since the program's last line, or its start
    QByteArray playCommand; // what is to play while wanted
    int restarts = 0;       // since the sound was last stopped
    bool cannotStart = false;
    bool tooSlow = false;   // a program was not ready within StartWithinMs
    QString endedFor;       // why the program was killed here, if it was
    bool lost = false;
    LineBuffer events;
    int transitionMs = 0;
    qreal level = 1.0;
    bool playing = false;
    bool ready = false;
    bool wanted = false;
    QString problem;
};

#endif
