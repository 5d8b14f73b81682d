#ifndef TAVIX_ALARMWINDOWPROCESS_H
#define TAVIX_ALARMWINDOWPROCESS_H

#include "Alarm.h"
#include "LineBuffer.h"
#include "Todo.h"

#include <QElapsedTimer>
#include <QObject>

class QProcess;
class QTimer;
class UnshownAlarm;

// The service's alarm window, shown by the program tavix-alarmwindow of the program's
// library folder (<share>/tavix/lib) over AlarmWindowProtocol, so that the service never
// paints: what painting loads goes with that program once the window is let go. It is
// started with the first alarm it shows. The program answers; the change to the task and
// its alarm is made here (AlarmAnswer), reported with updateRequired() and followed by
// nextAlarm(true), as the window in the service did.
//
// While an alarm shows, the program is asked every PingIntervalMs to answer. One that
// ends, or does not answer within AnswerWithinMs (StartWithinMs while it starts), is
// logged, ended and started anew on the same alarm, up to MostRestarts times; after that,
// or when it cannot be started at all, the error is logged and the alarm rings without its
// window (UnshownAlarm): heard and told in a note, then left unanswered (unanswered(), then
// nextAlarm(true)), so that it counts as missed. Deleting the proxy closes the program's
// input: it ends by itself (EndingPrograms), and with it its sound.
class AlarmWindowProcess : public QObject
{
    Q_OBJECT

public:
    static constexpr int PingIntervalMs = 1000;
    static constexpr int AnswerWithinMs = 20000;
    static constexpr int StartWithinMs = 60000;
    static constexpr int MostRestarts = 3;
    // How long a program let go may take to end (it stops its sound first).
    static constexpr int EndGraceMs = 10000;

    // The window program's file.
    static QString program();

    explicit AlarmWindowProcess(QObject* parent = nullptr);
    ~AlarmWindowProcess() override;

    // Whether an alarm shows that has not been answered.
    bool isShowing() const { return showing; }
    // Ends the sound and the vibration at once, waiting at most waitMs for the program to
    // say so (for the shutdown, before the process ends).
    void stopRinging(int waitMs);
    // The program's process id while it runs, else 0.
    qint64 processId() const;

signals:
    void updateRequired(Tavix::Todo* todo, Tavix::Alarm* alarm);
    void nextAlarm(bool dropHead);
    // The alarm shown could not be shown: it rang without its window and stays unanswered.
    void unanswered();

public slots:
    void alarmSignalReceived(Tavix::Todo* todo, Tavix::Alarm* alarm, bool last);
    void waitingChanged(int waiting);

private:
    void startProgram();
    void showAlarm();
    void send(const QByteArray& line);
    void readEvents();
    void event(const QByteArray& line);
    void ended(const QString& why, bool canStart);
    void checkAnswer();
    void answer(int kind);
    void ringUnshown(const QString& why);

    QProcess* process = nullptr;
    QTimer* watch;
    UnshownAlarm* unshown;
    QElapsedTimer heard; // since the program's last line, or its start
    LineBuffer events;
    bool ready = false;
    bool showing = false;
    int shown = 0;    // the number of the alarm shown last
    int restarts = 0; // for the alarm shown
    int waiting = 0;
    Tavix::Todo* todo = nullptr;
    Tavix::Alarm* alarm = nullptr;
    bool last = false;
    bool stopping = false;    // for the shutdown: nothing is started any more
    bool stoppedHeard = false;
};

#endif
