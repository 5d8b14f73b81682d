#ifndef TAVIX_UNSHOWNALARM_H
#define TAVIX_UNSHOWNALARM_H

#include <QDateTime>
#include <QObject>
#include <QString>

class AlarmSound;
class QTimer;
class ServiceSettings;

// An alarm whose window cannot be shown is still heard and told: the sound the alarm
// settings name plays for as long as the window would have rung before snoozing by itself
// (RingMs), and a note that stays until the user dismisses it (as the note of alarms missed
// while the service was off) names the task and the alarm's time. Nobody answered it, so
// nothing of it is written: the main program lists it among the missed alarms. The sound's
// player program runs only while it rings.
class UnshownAlarm : public QObject
{
    Q_OBJECT

public:
    // As long as the alarm window rings before it snoozes by itself.
    static constexpr int RingMs = 30000;

    explicit UnshownAlarm(QObject* parent = nullptr);
    ~UnshownAlarm() override;

    // The note's words for a task's title and its alarm's instant.
    static QString noteText(const QString& title, const QDateTime& due);

    // Tells the alarm and rings it; ended() comes once the ring is over.
    void ring(const QString& title, const QDateTime& due);
    // Ends the sound at once; ended() does not come.
    void stop();
    bool isRinging() const { return sound != nullptr; }

signals:
    void ended();

private:
    void loop();
    void finish();

    ServiceSettings* settings;
    QTimer* ringTimer;
    AlarmSound* sound = nullptr;
};

#endif
