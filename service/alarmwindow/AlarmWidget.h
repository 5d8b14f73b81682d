#ifndef TAVIX_ALARMWIDGET_H
#define TAVIX_ALARMWIDGET_H

#include "Alarm.h"
#include "AlarmTitle.h"
#include "Todo.h"

#include <QPixmap>
#include <QWidget>

class AlarmSound;
class QLabel;
class QTimer;
class ServiceSettings;
class Ui_AlarmWidget;

// The alarm dialog: the task's title (its date told as it reads now) on a banner, the Later, Disable and Done buttons, the
// sound, the vibration and the unlocked screen. An answer changes the alarm (and for Done
// the task) in memory, reports it with updateRequired() and ends with hiding(). Without an
// answer the alarm snoozes by itself after AutoSnoozeMs. Later snoozes by the alarm's own
// interval or, for an alarm set to "No repeat", by the first of the alarm settings'
// intervals. A line at the foot tells how many more alarms wait.
class AlarmWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int AutoSnoozeMs = 30000;
    static constexpr int LongestNote = AlarmTitle::LongestNote;

    explicit AlarmWidget(QWidget* parent = nullptr);
    ~AlarmWidget() override;

    // The label's text for a note: "%NEW TASK%" reads "New Task"; a note longer than
    // LongestNote keeps its first LongestNote - 3 characters and "...".
    static QString labelText(const QString& note);

    // Ends the sound and the vibration at once, waiting at most waitMs for the vibration
    // request (for the shutdown, before the process ends).
    void stopRinging(int waitMs);

    bool isRinging() const;
    void setWaiting(int waiting);
    // The interval Later adds for an alarm without one of its own (seconds, 0 for none).
    int defaultSnoozeSecs() const;
    AlarmSound* sound() const { return alarmSound; }

signals:
    void hiding();
    // What the user (or the timeout) answered, an AlarmAnswer::Kind, before the change is made.
    void answered(int kind);
    void updateRequired(Tavix::Todo* todo, Tavix::Alarm* alarm);

public slots:
    void snoozeAlarm();
    void doAlarm(Tavix::Todo* todo, Tavix::Alarm* alarm, bool last);
    void doneClicked();
    void disableClicked();
    void laterClicked();
    void alarmTimeout();
    void loopAlarm();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool canAnswer() const;
    void answer(int kind);
    void playBySettings();
    void silence();
    void setLabel();
    void addCaptions();

    Ui_AlarmWidget* ui;
    AlarmSound* alarmSound;
    ServiceSettings* settings;
    Tavix::Todo* todo = nullptr;
    Tavix::Alarm* alarm = nullptr;
    bool repeatSound = false;
    bool ringing = false;
    QTimer* autoSnooze;
    QLabel* waitingLabel;
    QPixmap background;
    QPixmap scaledBackground;
    // The panel behind the note, drawn here rather than by a style sheet: the sheet's
    // reader guesses the picture's format, which loads every image plug-in.
    QPixmap noteBackground;
};

#endif
