#ifndef TAVIX_CALENDARITEMINTERFACE_H
#define TAVIX_CALENDARITEMINTERFACE_H

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QWidget>

namespace Tavix {
class Todo;
}

// The base of every calendar view that shows a period of days. The task list handed to
// setTodoList() stays owned by the task store; a view reads it when it is given.
class CalendarItemInterface : public QWidget
{
    Q_OBJECT

public:
    explicit CalendarItemInterface(QWidget* parent);

    // The date-time the view shows.
    virtual QDateTime dateTime() const;
    // Shows the period that contains this date-time.
    virtual void setDateTime(const QDateTime& dateTime);
    // The tasks of the shown period (a borrowed list).
    virtual void setTodoList(QList<Tavix::Todo*>* list);
    virtual void next(int n);
    virtual void previous(int n);
    // The dates that belong to the shown period.
    virtual void setDays(QList<QDate> days);
};

Q_DECLARE_INTERFACE(CalendarItemInterface, "com.dravmoor.Tavix.TavixCalendarItemInterface/1.0.1")

#endif
