#ifndef TAVIX_ALARMFORM_H
#define TAVIX_ALARMFORM_H

#include <QDateTime>
#include <QWidget>

#include <memory>

namespace Tavix {
class Todo;
}
namespace Ui {
class alarmForm;
}
struct AlarmFormPrivate;

// The screen on which the user sets the first alarm of one task: on or off, how long
// before the start it rings first, how often it reminds, or both at once by one of four
// named levels. It edits its own selection; the task's alarm changes only in
// saveAlarm(), which the opener runs when the screen's window is hidden. While it shows,
// a time counted from now follows the clock, so that it stores the time it shows.
class AlarmForm : public QWidget
{
    Q_OBJECT

public:
    // The one form of the program, made without a parent on first use.
    static AlarmForm* instance();

    explicit AlarmForm(QWidget* parent = nullptr);
    ~AlarmForm() override;

    // Binds the task and loads its first alarm. beforeSeconds is the offset before the
    // start to show; -1 works it out from the alarm.
    void setTodo(Tavix::Todo* task, int beforeSeconds);
    // Writes the selection into the bound task's first alarm (made when missing) and
    // writes the store.
    void saveAlarm();
    // Writes what the user changed of the selection since the task was bound, or since
    // the last apply, into its first alarm (made when missing), without writing the
    // store: an editor that may still be cancelled writes the store when it closes. False
    // when nothing changed.
    bool applyAlarm();
    // Unbinds the task and returns the controls to their defaults.
    void reset();
    Tavix::Todo* todo() const;

    // The level (0..3) whose pair of intervals is selected while the alarm is on, or -1.
    int selectedLevel() const;
    // The time (UTC) at which the selection makes the bound task's alarm ring: the date
    // the form shows while the alarm is on.
    QDateTime pendingTime() const;

public slots:
    void setAlarmBefore(int row);
    void setSnoozeTime(int row);
    void alarmSliderChanged(int level);
    void setAlarmEnabledButton();
    // Opens the time chooser on the alarm's date; the time chosen becomes the alarm's.
    void chooseAlarmTime();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void retranslate();
    void fillIntervalSelectors();
    void updateLevelSlider();
    void showPendingTime();
    void showTime(const QDateTime& time);
    // Shows the time the selection gives now and waits for the next whole second.
    void followClock();
    // Selects a row of "beforeSelector" as the user's pick.
    void pickBeforeRow(int row);
    // The time the selection gives before a remind interval moves a past one.
    QDateTime selectedTime() const;
    // Whether the user changed the selection since the task's alarm was loaded.
    bool selectionChanged() const;
    // Takes a time chosen in the time chooser (UTC).
    void takeChosenTime(const QDateTime& time);
    // Takes the selection just loaded as the one the user has not changed.
    void recordLoaded(bool hadAlarm);
    // Writes the selection into the first alarm, whole or only what the user changed.
    bool writeAlarm(bool whole);

    std::unique_ptr<Ui::alarmForm> ui;
    std::unique_ptr<AlarmFormPrivate> d;
};

#endif
