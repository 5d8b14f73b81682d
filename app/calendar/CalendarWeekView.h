#ifndef TAVIX_CALENDARWEEKVIEW_H
#define TAVIX_CALENDARWEEKVIEW_H

#include "CalendarItemInterface.h"
#include "CalendarMode.h"
#include "TaskSpan.h"

#include <QVariant>

#include <memory>

class AllDayBand;
class DayWidget;
struct CalendarWeekViewPrivate;

// Seven days side by side. In week mode: seven hour columns in a container that the user
// drags up and down. In month mode: one row of the month view, seven month cells.
class CalendarWeekView : public CalendarItemInterface
{
    Q_OBJECT
    Q_INTERFACES(CalendarItemInterface)

public:
    CalendarWeekView(QWidget* parent, CalendarMode mode);
    ~CalendarWeekView() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    QDateTime dateTime() const override;
    void setDateTime(const QDateTime& dateTime) override;
    void setTodoList(QList<Tavix::Todo*>* list) override;
    void next(int n) override;
    void previous(int n) override;
    void setDays(QList<QDate> days) override;

    // The tasks of a list already worked out by the month view for all its rows; onlyDay as
    // TaskSpan::of() tells it, where known.
    void setTodoSpans(const QVector<TaskSpan>& spans, qint64 onlyDay = TaskSpan::NoTime);
    void refresh();
    int containerY() const;
    CalendarMode mode() const;
    // The first day shown, by the week-start setting.
    QDate firstDay() const;
    QList<DayWidget*> dayWidgets() const;
    // The band of whole-day tasks (week mode only; null in a month row).
    AllDayBand* band() const;

signals:
    void positionChanged(int y);

public slots:
    void changePos(int y);
    void snapValueChanged(QVariant);

private slots:
    void dayTapped();

private:
    // The spans of a list that each day of a week shows, by day.
    QVector<QVector<TaskSpan>> spansByDay(const QVector<TaskSpan>& spans) const;

    std::unique_ptr<CalendarWeekViewPrivate> d;
};

#endif
