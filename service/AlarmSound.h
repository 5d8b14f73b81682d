#ifndef TAVIX_ALARMSOUND_H
#define TAVIX_ALARMSOUND_H

#include <QObject>
#include <QString>

#include <memory>

class AlarmPlayer;
class QTimer;
class ServiceSettings;

// The alarm dialog's sound: the built-in ringtone (":/Sounds/DefaultRingtone") or a file
// of the user's, played through Phonon by the program tavix-alarmsound in the program's
// library folder (<share>/tavix/lib), which runs while the sound lives (AlarmSoundProcess),
// watched and started again should it die or hang while it rings. When that program cannot
// run (missing, not started, dying again and again, or not ready within its generous start
// time), the desktop's bell rings instead (BeepAlarmPlayer), said in one log line with why. A file that is missing or unreadable is reported
// and the ringtone plays instead; so is one that a ready player stays silent on for
// StartWatchdogMs (the back end then stays stopped and says nothing). The time counts from
// the player's readiness, and generously: a busy machine that is slow to start the sound
// does not swap the user's file for the ringtone. Once the file played, it is never swapped:
// a player started again after it died plays it again.
class AlarmSound : public QObject
{
    Q_OBJECT

public:
    enum Type { Ringtone = 0, File = 1 };
    static constexpr int StartWatchdogMs = 10000;
    // How often a player still getting ready is looked at.
    static constexpr int StartLookMs = 500;
    static constexpr int TransitionTimeMs = 5000;

    explicit AlarmSound(QObject* parent = nullptr);
    ~AlarmSound() override;

    // The output volume of a stored volume level: 0.1, 0.3, 0.6, else 1.0.
    static qreal volumeForLevel(int level);
    void setVolumeLevel(int level);
    qreal volume() const;

    // Plays by type: the ringtone, the named file, anything else nothing.
    void play(int type, const QString& fileName);
    // Plays what the alarm settings name (AlarmSoundType, AlarmSoundFileName) at their
    // volume (AlarmSoundVolume).
    void playBySettings(const ServiceSettings& settings);
    // Whether what the settings name plays again when it ends (the ringtone or a file).
    static bool repeatsBySettings(const ServiceSettings& settings);
    void stop();

    // What plays now: ":/Sounds/DefaultRingtone", a file's path, or empty.
    QString currentSound() const;
    bool isPlaying() const;

    // The player program's file; whether the bell rings in its place; the program's
    // process id while it runs (else 0).
    static QString playerProgram();
    bool ringsWithBeep() const;
    qint64 playerProcessId() const;

signals:
    // The sound came to its end.
    void finished();

private:
    void playRingtone();
    void playFile(const QString& fileName);
    void fallBack(const QString& why);
    void checkStarted();
    void listen();
    void useBeep(const QString& why);

    std::unique_ptr<AlarmPlayer> player;
    QTimer* watchdog;
    // Whether the watchdog counts the time of a ready player.
    bool readySeen = false;
    QString current;
    qreal level = 1.0;
};

#endif
