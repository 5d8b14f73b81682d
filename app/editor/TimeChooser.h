#ifndef TAVIX_TIMECHOOSER_H
#define TAVIX_TIMECHOOSER_H

#include <QDateTime>
#include <QWidget>

class QPushButton;
class QScrollBar;
class StateSwitcherButton;
class TavixButton;
class TavixScrollArea_TimeChooser;
class Ui_TimeChooser;

// The touch date and time picker of the task editor, the calendar's jump dialog and the
// recurrence form: four quick buttons ("Today", "Tomorrow", "This week", "Next week")
// over five rows that scroll sideways (months, weeks, days, hours, minutes in steps of
// five), inside one area that scrolls up and down. It keeps a start and an end; a side
// switch slides the chooser over to editing the end, where nothing before the start is
// offered.
//
// The owner puts the chooser at (0, 0) into a plain 800 x 253 widget without a layout:
// the chooser places its switch and its slide picture beside itself in that widget.
//
// Start, end and the picks are wall times of the task's zone. They are kept and compared
// as plain dates and times, so a time that the device's zone skips (02:30 on the night
// clocks go forward) is still a time the chooser shows and keeps; the QDateTime values
// of the interface are local wall times.
class TimeChooser : public QWidget
{
    Q_OBJECT

public:
    enum State { OnlyFromEditing = 0, FromEditing = 1, ToEditing = 2 };
    Q_ENUM(State)

    explicit TimeChooser(QWidget* parent);
    ~TimeChooser() override;

    void setState(State state);
    State state() const;

    // The selected year, month, day, hour and minute as a local date-time.
    QDateTime dateTime() const;

    void setDateOnly(bool dateOnly);
    QDateTime startDateTime() const;
    QDateTime endDateTime() const;
    void setStartDateTime(const QDateTime& dateTime);
    void setEndDateTime(const QDateTime& dateTime);

    // Prepares for a task without a date (true: back to the start, one date only) or with
    // one (false: editing the start of a span).
    void resetEditing(bool noDate);
    void scrollToTop();

    // Shows the date-time in every row that has a button for it and makes it the start
    // (the end while the end is edited). A date is never changed by being shown.
    void selectDateTime(const QDateTime& dateTime);
    // Shows every row in full again and gives the day row the selected month.
    void clearSelection();

signals:
    void showed();
    void hidden();
    void timeChanged(QDateTime time);
    void timeStringChanged(QString string);
    void startDateEditing();
    void endDateEditing();

public slots:
    void setVisible(bool visible) override;

    void monthButtonClicked();
    void weekButtonClicked();
    void dayButtonClicked();
    void hourButtonClicked();
    void minButtonClicked();
    void todayButtonClicked();
    void tomorrowButtonClicked();
    void thisWeekButtonClicked();
    void nextWeekButtonClicked();

    void animationFinished();
    void weekAnimationFinished();
    void dayAnimationFinished();
    void switchEditing();
    void switchState();
    void stateSwitched();
    void switcherEnabled(bool enable = true);
    void switcherVisible(bool enable = true);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void setScrollAreaValue(TavixScrollArea_TimeChooser* scrollArea, TavixButton* button);
    void scroll(QScrollBar* scrollBar, TavixButton* button);
    void weekScroll(QScrollBar* scrollBar, TavixButton* button);
    void monthScroll(QScrollBar* scrollBar, TavixButton* button);
    void beginHelp();
    void endHelp();

private:
    class Private;

    void buildRows();
    TavixButton* addRowButton(const QString& text, const QString& name, QWidget* contents,
                              void (TimeChooser::*slot)());

    void selectDayByName(const QString& name);
    void selectWeekByName(const QString& name);
    void selectMonthByName(const QString& name);
    void rebuildDayRow();
    void hideWeeksBeforeStart();
    void hideRowsBeforeStart();
    void hideHoursBeforeStart();
    void hideMinutesBeforeStart();
    void updateQuickButtons();
    void hideQuickButtonsBeforeStart();
    void uncheckSelection();
    void uncheckQuickButtons();
    void selectDayOrTomorrow(int daysFromToday, const QString& text);
    void selectQuickWeek(int weeksFromThis, QPushButton* quick, const QString& text);
    void startRowPick(TavixButton* button);
    void slide(const QRect& pictureFrom, const QRect& pictureTo, const QRect& chooserFrom,
               const QRect& chooserTo);
    void scrollVerticallyTo(QWidget* row);
    void queueScroll(const char* slot, QScrollBar* scrollBar, TavixButton* button);
    void queueScrollAreaValue(TavixScrollArea_TimeChooser* area, TavixButton* button);
    void check(TavixButton* button);

    Ui_TimeChooser* ui;
    Private* d;
};

#endif
