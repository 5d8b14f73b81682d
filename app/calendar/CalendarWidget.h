#ifndef TAVIX_CALENDARWIDGET_H
#define TAVIX_CALENDARWIDGET_H

#include "CalendarMode.h"

#include <QDateTime>
#include <QVector>
#include <QWidget>

class CalendarContentPager;
class CalendarHeader;
class CalendarLeftSide;
class QMenuBar;
class DayWidget;
namespace Tavix {
class Todo;
}

// The calendar screen: the header, the scale at the left and the pager of periods. It
// keeps the history of modes that Back walks through (month, then a week or a day opened
// by a tap), builds the calendar menu and turns taps on days into mode changes, the
// new-task chooser or the task popup.
class CalendarWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CalendarWidget(QWidget* parent);
    ~CalendarWidget() override;

    CalendarMode currentMode() const;
    QVector<CalendarMode> modeHistory() const;
    QDateTime currentDateTime() const;
    void setDateTime(const QDateTime& dateTime);
    Q_INVOKABLE void refreshViews();

    CalendarHeader* header() const;
    CalendarLeftSide* leftSide() const;
    CalendarContentPager* pager() const;

    // Registers the calendar window as the one the home's calendar tile opens.
    static void installAsCalendar();
    // The help page of each mode.
    static QUrl helpPage(CalendarMode mode);

signals:
    void modeChanged();

public slots:
    void setMode(CalendarMode mode, bool clearHistory);
    void setMode(CalendarMode mode);
    void dayMode();
    void weekMode();
    void monthMode();
    void today();
    void jumpToClicked();
    void dayClickedGesture(DayWidget* day, QPoint pos);
    // A tap on the band of whole-day tasks: on a task's bar (todo), on a "+N" bar (the
    // hidden tasks) or beside the bars.
    void bandTapped(Tavix::Todo* todo, QDate day, QList<Tavix::Todo*> hidden);
    void reLoad();
    void closeCurrentMode();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void slotModeChanged();
    void slotBeginHelpAnimation();
    void slotHelpClosed();
    void openWeek();
    void openDay();

private:
    // Gives the views the current mode and date; the pages load once the caller's batch ends.
    void applyMode();
    // The scale starts level with the hours in sight of a loaded page.
    void levelScale();
    bool isCurrentScreen() const;
    QMenuBar* windowMenuBar();
    void keepMenuStrip();
    void buildMenu();
    void openModeWindow(const QDateTime& dateTime, const char* showMethod, const char* name);
    // The menu of the tasks a day's "+N" block stands for; the chosen one opens its popup.
    void chooseHiddenTask(const QList<Tavix::Todo*>& tasks);
    void animatePosition(int to);

    class Private;
    Private* const d;
};

#endif
