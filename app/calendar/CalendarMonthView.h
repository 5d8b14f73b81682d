#ifndef TAVIX_CALENDARMONTHVIEW_H
#define TAVIX_CALENDARMONTHVIEW_H

#include "CalendarItemInterface.h"

class CalendarWeekView;
class QVBoxLayout;

// The weeks of one month, a row of month cells for each week that has a day in it.
class CalendarMonthView : public CalendarItemInterface
{
    Q_OBJECT
    Q_INTERFACES(CalendarItemInterface)

public:
    CalendarMonthView(QWidget* parent, const QDateTime& dateTime);

    QDateTime dateTime() const override;
    void setDateTime(const QDateTime& dateTime) override;
    void setTodoList(QList<Tavix::Todo*>* list) override;
    void next(int n) override;
    void previous(int n) override;
    void setDays(QList<QDate> days) override;

    void refresh();
    QList<CalendarWeekView*> rows() const;

private:
    void buildRows();

    QDateTime m_dateTime;
    QVBoxLayout* m_layout;
};

#endif
