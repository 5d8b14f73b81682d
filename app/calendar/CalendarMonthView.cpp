/*
 * Stacks a week row for each week of the shown month and passes tasks, days and refreshes on to
 * the rows. A change of date replaces all rows, and the new ones are not given the earlier tasks
 * or days, so setTodoList() and setDays() have to follow it.
 */
#include "CalendarMonthView.h"

#include "CalendarWeekView.h"
#include "Config.h"
#include "MonthWeeks.h"

#include <QVBoxLayout>

CalendarMonthView::CalendarMonthView(QWidget* parent, const QDateTime& dateTime)
    : CalendarItemInterface(parent)
    , m_dateTime(dateTime)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    buildRows();
}

QList<CalendarWeekView*> CalendarMonthView::rows() const
{
    return findChildren<CalendarWeekView*>(QString(), Qt::FindDirectChildrenOnly);
}

void CalendarMonthView::buildRows()
{
    const QList<QDateTime> weeks = MonthWeeks::of(m_dateTime, Config::instance()->weekStartsWith);
    for (const QDateTime& week : weeks) {
        auto* row = new CalendarWeekView(this, MonthMode);
        row->setDateTime(week);
        m_layout->addWidget(row);
    }
}

QDateTime CalendarMonthView::dateTime() const
{
    return m_dateTime;
}

void CalendarMonthView::setDateTime(const QDateTime& dateTime)
{
    const QList<CalendarWeekView*> old = rows();
    // Rows are deleted at once, not later, because rows() looks among the children and would still
    // find the old ones.
    for (int k = old.size() - 1; k >= 0; --k) {
        m_layout->removeWidget(old.at(k));
        delete old.at(k);
    }
    m_dateTime = dateTime;
    buildRows();
}

void CalendarMonthView::next(int n)
{
    // addMonths() clamps to the month's length: 31 January plus one month is 28 or 29 February,
    // and stepping back then gives that day in January, not the 31st.
    setDateTime(m_dateTime.addMonths(n));
}

void CalendarMonthView::previous(int n)
{
    setDateTime(m_dateTime.addMonths(-n));
}

void CalendarMonthView::setTodoList(QList<Tavix::Todo*>* list)
{
    // The list is read once for the month; each row then picks the spans that touch its week.
    const QVector<TaskSpan> spans = TaskSpan::of(list);
    for (CalendarWeekView* row : rows())
        row->setTodoSpans(spans);
}

void CalendarMonthView::setDays(QList<QDate> days)
{
    for (CalendarWeekView* row : rows())
        row->setDays(days);
}

void CalendarMonthView::refresh()
{
    for (CalendarWeekView* row : rows())
        row->refresh();
}
