/*
 * Gives calendar views neutral defaults: the date-time is the clock's current one, and setters and
 * steps do nothing until a view overrides them.
 */
#include "CalendarItemInterface.h"

#include "Clock.h"

CalendarItemInterface::CalendarItemInterface(QWidget* parent)
    : QWidget(parent)
{
}

QDateTime CalendarItemInterface::dateTime() const
{
    return Tavix::Clock::currentDateTime();
}

void CalendarItemInterface::setDateTime(const QDateTime&)
{
}

void CalendarItemInterface::setTodoList(QList<Tavix::Todo*>*)
{
}

void CalendarItemInterface::next(int)
{
}

void CalendarItemInterface::previous(int)
{
}

void CalendarItemInterface::setDays(QList<QDate>)
{
}
